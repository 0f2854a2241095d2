// The scripture picker works on a reference "chapter:verse" or "chapter:start-end" kept as
// text in the record. Reading clamps it to what the chosen book really has, so a stale or
// hand-typed reference still shows as the nearest valid passage; writing always produces
// the canonical form.
import { SCRIPTURE_BOOKS, findBook, type ScriptureBook } from './scriptureBooks';

interface VerseRange {
  readonly chapter: number;
  readonly start: number;
  readonly end: number;
}

const REFERENCE = /^\s*(\d+)\s*:\s*(\d+)\s*(?:-\s*(\d+)\s*)?$/;

export function parseReference(text: string): VerseRange | null {
  const match = REFERENCE.exec(text);
  if (!match) return null;
  const chapter = Number(match[1]);
  const first = Number(match[2]);
  const second = match[3] === undefined ? first : Number(match[3]);
  if (chapter === 0 || first === 0 || second === 0) return null;
  return { chapter, start: Math.min(first, second), end: Math.max(first, second) };
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

function clampToBook(range: VerseRange, book: ScriptureBook): VerseRange {
  const chapter = clamp(range.chapter, 1, book.chapters.length);
  const verses = book.chapters[chapter - 1];
  const start = clamp(range.start, 1, verses);
  return { chapter, start, end: clamp(range.end, start, verses) };
}

export function formatReference(range: VerseRange): string {
  return range.start === range.end ? `${range.chapter}:${range.start}` : `${range.chapter}:${range.start}-${range.end}`;
}

/** The range the picker shows for a stored book and reference; clamped when the book is known. */
export function readReference(bookName: string, reference: string): VerseRange | null {
  const range = parseReference(reference);
  const book = findBook(bookName);
  return range && book ? clampToBook(range, book) : range;
}

const count = (from: number, to: number) => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i);

interface PickerModel {
  /** The 66 books, plus a stored book that is not among them so it stays selected. */
  readonly books: readonly string[];
  readonly book: string;
  readonly range: VerseRange | null;
  readonly chapters: readonly number[];
  readonly fromVerses: readonly number[];
  readonly toVerses: readonly number[];
  readonly chapterDisabled: boolean;
  readonly versesDisabled: boolean;
}

export function pickerModel(bookName: string, reference: string): PickerModel {
  const book = findBook(bookName);
  const names = SCRIPTURE_BOOKS.map((b) => b.name);
  const books = bookName && !book ? [...names, bookName] : names;
  const range = bookName ? readReference(bookName, reference) : null;
  // A book outside the list has no chapter table: offer exactly what is stored.
  const chapterCount = book ? book.chapters.length : (range?.chapter ?? 0);
  const verseCount = range ? (book ? book.chapters[range.chapter - 1] : range.end) : 0;
  return {
    books,
    book: bookName,
    range,
    chapters: bookName ? count(1, chapterCount) : [],
    fromVerses: range ? count(1, verseCount) : [],
    toVerses: range ? count(range.start, verseCount) : [],
    chapterDisabled: !bookName,
    versesDisabled: !bookName || !range,
  };
}

/** The reference after choosing a chapter; null (the empty option) clears it. */
export function chooseChapter(chapter: number | null): string {
  return chapter === null ? '' : formatReference({ chapter, start: 1, end: 1 });
}

/** Choosing a start verse raises the end verse to it when the end is lower. */
export function chooseStartVerse(bookName: string, reference: string, start: number): string {
  const range = readReference(bookName, reference);
  if (!range) return reference;
  return formatReference({ chapter: range.chapter, start, end: Math.max(range.end, start) });
}

export function chooseEndVerse(bookName: string, reference: string, end: number): string {
  const range = readReference(bookName, reference);
  if (!range) return reference;
  return formatReference({ chapter: range.chapter, start: range.start, end: Math.max(end, range.start) });
}
