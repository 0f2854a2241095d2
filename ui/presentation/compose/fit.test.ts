import { describe, expect, it } from 'vitest';
import {
  chineseDeckSize,
  chinesePageSize,
  englishDeckSize,
  englishPageLines,
  englishPageSize,
  estimateLines,
  nameFits,
  nameLines,
  nameSize,
  verseFitSize,
  wrappedLines,
} from './fit';

const zh = (n: number) => '主'.repeat(n);

describe('scripture sizes', () => {
  it('sets a Chinese page that needs more than 11 lines at 33 points smaller, never below 24', () => {
    // 21 characters a line at 33 points: 12 lines of text do not fit, so the size drops.
    const long = zh(21 * 12);
    expect(estimateLines(long, 21, false)).toBe(12);
    const size = chinesePageSize(long);
    expect(size).toBeLessThan(33);
    expect(size).toBeGreaterThanOrEqual(24);
    expect(chinesePageSize(zh(5000))).toBe(24);
    expect(chinesePageSize('  ')).toBe(42);
  });

  it('uses the smallest page size for every page of a passage', () => {
    const short = zh(40);
    const long = zh(21 * 12);
    expect(chineseDeckSize([short, long])).toBe(chinesePageSize(long));
    expect(chineseDeckSize([' ', ''])).toBe(33);
    expect(englishDeckSize([])).toBe(25);
  });

  it('reads an English page given as one text at its verse numbers', () => {
    expect(englishPageLines('heading 1 In the beginning 2 The same was')).toEqual([
      '1 In the beginning',
      '2 The same was',
    ]);
    expect(englishPageLines(['1 a', '2 b'])).toEqual(['1 a', '2 b']);
    const verse = 'And the light shines in the darkness and the darkness has not overcome it.';
    const lines = Array.from({ length: 30 }, (_, i) => `${i + 1} ${verse}`);
    expect(englishPageSize(lines)).toBe(18);
    expect(englishPageSize(lines.slice(0, 2))).toBe(30);
    expect(englishPageSize([])).toBe(25);
  });

  it('breaks English lines before a verse number rather than inside a verse', () => {
    // The verse number at 24 lies past 0.7 × 30 characters: the first line ends before it.
    expect(estimateLines('aaaa bbbb cccc dddd eeee 12 ffff gggg hhhh iiii', 30, true)).toBe(2);
    expect(estimateLines('', 30, true)).toBe(0);
  });
});

describe('verse of the week', () => {
  it.each([
    ['a blank line counts as one', '', 10, 100, 1],
    ['CJK characters are one em each', zh(10), 10, 95, 2],
    ['a word that does not fit starts a new line', 'aaaa bbbb', 10, 30, 2],
    ['a token wider than the line spills over', 'a'.repeat(30), 10, 55, 4],
  ])('%s', (_, line, size, width, lines) => {
    expect(wrappedLines(line, size, width)).toBe(lines);
  });

  it('reduces a verse that needs three lines more than fit, never below 16 points', () => {
    // A 60-point box of 600 × 200 points holds two lines; five lines of verse do not fit.
    const verse = Array.from({ length: 5 }, () => zh(9)).join('\n');
    const size = verseFitSize(verse, 60, 600, 200);
    expect(size).toBeLessThan(60);
    expect(size).toBeGreaterThanOrEqual(17);
    expect(verseFitSize(verse, 60, 600, 120)).toBeLessThan(size);
    expect(verseFitSize(zh(2000), 60, 600, 200)).toBe(16);
    expect(verseFitSize(zh(3), 60, 600, 200)).toBe(60);
  });
});

describe('birthday names', () => {
  const cellWidth = 1720000;

  it('breaks between Latin and Chinese writing and before a parenthesised part', () => {
    expect(nameLines('Al Wu 黃提摩', 2800, cellWidth)).toEqual(['Al Wu', '黃提摩']);
    expect(nameLines('Timothy Wong', 2800, cellWidth)).toEqual(['Timothy', 'Wong']);
    expect(nameLines('陳大衛(David)', 2800, cellWidth)).toEqual(['陳大衛', '(David)']);
  });

  it('shrinks a long English name in steps of 50, to 1600 at most', () => {
    const long = 'Maximilian Bartholomew Featherstonehaugh';
    const size = nameSize(long, 2800, cellWidth, 640000);
    expect(size % 50).toBe(0);
    expect(size).toBeLessThan(2800);
    expect(size).toBeGreaterThanOrEqual(1600);
    expect(nameFits(long, size, cellWidth, 640000) || size === 1600).toBe(true);
    expect(nameSize('W'.repeat(80), 2800, cellWidth, 640000)).toBe(1600);
    expect(nameSize('王小明', 2800, cellWidth, 2750000)).toBe(2800);
  });
});
