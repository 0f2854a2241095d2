import { describe, expect, it } from 'vitest';
import { SCRIPTURE_BOOKS, findBook } from './scriptureBooks';
import {
  chooseChapter,
  chooseEndVerse,
  chooseStartVerse,
  formatReference,
  parseReference,
  pickerModel,
  readReference,
} from './scriptureReference';

describe('book list', () => {
  it('holds the 66 books with King James chapter and verse totals', () => {
    expect(SCRIPTURE_BOOKS).toHaveLength(66);
    expect(SCRIPTURE_BOOKS[0].name).toBe('创世记 Genesis');
    expect(SCRIPTURE_BOOKS[65].name).toBe('启示录 Revelation');
    const chapters = SCRIPTURE_BOOKS.reduce((n, b) => n + b.chapters.length, 0);
    const verses = SCRIPTURE_BOOKS.reduce((n, b) => n + b.chapters.reduce((a, v) => a + v, 0), 0);
    expect([chapters, verses]).toEqual([1189, 31102]);
    expect(findBook('诗篇 Psalms')?.chapters[118]).toBe(176);
    expect(findBook('约翰三书 3 John')?.chapters).toEqual([14]);
    expect(findBook('玛拉基书 Malachi')?.chapters).toHaveLength(4);
  });
});

describe('reading a reference', () => {
  it.each([
    ['15:1-11', { chapter: 15, start: 1, end: 11 }],
    [' 3 : 16 ', { chapter: 3, start: 16, end: 16 }],
    ['3:12-5', { chapter: 3, start: 5, end: 12 }],
    ['3: 5 - 12', { chapter: 3, start: 5, end: 12 }],
    ['0:1', null],
    ['3:0-4', null],
    ['3', null],
    ['3:4-', null],
    ['', null],
  ])('%j', (text, expected) => {
    expect(parseReference(text)).toEqual(expected);
  });

  it('clamps to the book: chapter, then start, then end', () => {
    expect(readReference('诗篇 Psalms', '200:170-180')).toEqual({ chapter: 150, start: 6, end: 6 });
    expect(readReference('箴言 Proverbs', '15:30-99')).toEqual({ chapter: 15, start: 30, end: 33 });
    expect(formatReference(readReference('创世记 Genesis', '3:12-5')!)).toBe('3:5-12');
  });
});

describe('picker', () => {
  it('keeps a stored book that is not in the list as an extra last option', () => {
    const model = pickerModel('Psalm of Nobody', '2:3');
    expect(model.books).toHaveLength(67);
    expect(model.books[66]).toBe('Psalm of Nobody');
    expect(pickerModel('箴言 Proverbs', '').books).toHaveLength(66);
  });

  it('offers chapters and verses of the chosen book and disables what has no basis', () => {
    const none = pickerModel('', '');
    expect([none.chapterDisabled, none.versesDisabled]).toEqual([true, true]);
    const noChapter = pickerModel('约翰三书 3 John', '');
    expect([noChapter.chapters, noChapter.versesDisabled]).toEqual([[1], true]);
    const model = pickerModel('箴言 Proverbs', '15:5-11');
    expect(model.chapters).toHaveLength(31);
    expect(model.fromVerses).toHaveLength(33);
    expect(model.toVerses[0]).toBe(5);
    expect(model.toVerses.at(-1)).toBe(33);
  });

  it('writes chapter, start and end choices back in canonical form', () => {
    expect(chooseChapter(4)).toBe('4:1');
    expect(chooseChapter(null)).toBe('');
    // "From" 10 while "To" is 8 raises both to 10
    expect(chooseStartVerse('箴言 Proverbs', '15:3-8', 10)).toBe('15:10');
    expect(chooseStartVerse('箴言 Proverbs', '15:3-8', 5)).toBe('15:5-8');
    expect(chooseEndVerse('箴言 Proverbs', '15:3', 9)).toBe('15:3-9');
    // any change rewrites a reversed stored range
    expect(chooseEndVerse('创世记 Genesis', '3:12-5', 12)).toBe('3:5-12');
  });
});
