// What the bulletin contributes to each template slide, as patches: run replacements by index
// plus a few slide-specific fields the fillers handle. Built per section, then merged.
import {
  birthdayNamesForMonth,
  monthDay,
  quarterOf,
  slashDate,
  normaliseTestimonyDate,
  offeringTotal,
  parseServiceDate,
  readBirthdayNames,
  type BulletinRecord,
} from '../../bulletin/record/index';
import { chineseDeckSize, englishDeckSize, englishPageLines } from './fit';

/** Shown where a week's value was not filled in and cannot be worked out. */
export const NOT_FILLED = '（未填寫）';

export interface RunReplacement {
  readonly textIndex: number;
  readonly text: string;
}

export interface SlidePatch {
  readonly slideNumber: number;
  readonly replacements?: readonly RunReplacement[];
  readonly coverLine?: { readonly serviceDate: string; readonly serviceTime: string };
  readonly preServiceChairName?: string;
  readonly birthdayNames?: string;
  readonly fitVerseOfWeek?: boolean;
  readonly scriptureChineseBody?: string;
  readonly scriptureChineseFontPt?: number;
  readonly scriptureSlide6?: { readonly englishLines: readonly string[]; readonly fontPt: number };
  /** The reading's reference alone, for a language whose text no installed Bible gives. */
  readonly scriptureReferenceOnly?: { readonly slide: 'chinese' | 'english'; readonly text: string };
}

/** Answer of the scripture bodies request: Chinese page texts and English pages of lines. */
export interface ScriptureBodies {
  readonly chinesePages: readonly string[];
  readonly englishPages: readonly (string | readonly string[])[];
}

/** "$" and en-US grouping with two decimals; undefined for an empty or unreadable amount. */
export function formatAmount(value: string | undefined | null): string | undefined {
  const text = (value ?? '').replace(/[$,\s]/g, '');
  if (!text || !/^[+-]?(\d+\.?\d*|\.\d+)$/.test(text)) return undefined;
  const amount = Number(text);
  return `$${amount.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

const NAME_SEPARATORS = /[\n,，、]/;

/** A names list: split at line feeds and commas, at most eight, joined with ", ". */
export function rosterNamesList(text: string | undefined, limit = 8): string {
  return splitNames(text).slice(0, limit).join(', ');
}

export function splitNames(text: string | undefined): string[] {
  return (text ?? '')
    .split(NAME_SEPARATORS)
    .map((n) => n.trim())
    .filter(Boolean);
}

const TITLES = /\s*(姊妹|姐妹|弟兄|師母|师母)$/;

/** A roster person split into name and honorific ("师母" written "師母"). */
export function rosterPerson(text: string | undefined): { name: string; title: string } {
  const trimmed = (text ?? '').trim();
  const m = TITLES.exec(trimmed);
  if (!m) return { name: trimmed, title: '' };
  return { name: trimmed.slice(0, m.index).trim(), title: m[1] === '师母' ? '師母' : m[1] };
}

const blank = (value: string | undefined | null) => !(value ?? '').trim();
const orSpace = (value: string) => value || ' ';
const replacements = (pairs: readonly (readonly [number, string])[]): RunReplacement[] =>
  pairs.map(([textIndex, text]) => ({ textIndex, text }));

function offeringPatches(b: BulletinRecord): SlidePatch[] {
  const patches: SlidePatch[] = [];
  const lastWeek = !blank(b.lastWeekOfferingDate) ? b.lastWeekOfferingDate.trim() : slashDate(b.serviceDate, -7);
  if (lastWeek) {
    const date: [number, string][] = [
      [7, lastWeek],
      [8, ''],
      [9, ''],
      [10, ''],
      [11, ''],
    ];
    patches.push({ slideNumber: 19, replacements: replacements(date) });
  }
  const total = blank(b.offeringTotalAmount)
    ? offeringTotal(b.offeringTitheAmount, b.offeringOtherAmount)
    : b.offeringTotalAmount;
  const amounts: [number, string][] = [];
  for (const [index, value] of [
    [14, b.offeringTitheAmount],
    [18, b.offeringOtherAmount],
    [22, total],
  ] as const) {
    // The template's sample amounts are another week's: an amount not given is marked so.
    amounts.push([index, formatAmount(value) ?? NOT_FILLED]);
  }
  patches.push({ slideNumber: 19, replacements: replacements(amounts) });
  return patches;
}

function staffMeetingPatch(b: BulletinRecord): SlidePatch | undefined {
  const pairs: [number, string][] = [];
  const day = parseServiceDate(b.serviceDate);
  if (!blank(b.staffMeetingYear) && !blank(b.staffMeetingMonth)) {
    pairs.push([0, `${b.staffMeetingYear.trim()}年${b.staffMeetingMonth.trim()}`]);
  } else if (day) {
    pairs.push([0, `${day.getFullYear()}年${day.getMonth() + 1}`]);
  }
  if (!blank(b.staffMeetingDate)) pairs.push([3, b.staffMeetingDate.trim()], [4, ''], [5, ''], [6, '於']);
  else pairs.push([3, NOT_FILLED]);
  const start = (b.staffMeetingStartTime ?? '').trim();
  const end = (b.staffMeetingEndTime ?? '').trim();
  if (start && end) pairs.push([9, `${start}- ${end} `]);
  else if (start || end) pairs.push([9, `${start || end} `]);
  return pairs.length ? { slideNumber: 31, replacements: replacements(pairs) } : undefined;
}

function rotationPatch(b: BulletinRecord): SlidePatch | undefined {
  const quarter = quarterOf(b.serviceDate);
  const given = !blank(b.rotationStartMonth) && !blank(b.rotationEndMonth);
  if (!given && !quarter) return undefined;
  const [from, to] = given ? [b.rotationStartMonth.trim(), b.rotationEndMonth.trim()] : quarter!;
  const period = `(${from}-${to} 月)`;
  return {
    slideNumber: 32,
    replacements: replacements([
      [0, `本季度${period}的清潔服事輪值表 `],
      [1, `本季度${period}的服事輪值表 已張貼在各個佈告欄與後堂冰箱上，請家人們前往查看！`],
    ]),
  };
}

function rosterPatch(b: BulletinRecord): SlidePatch {
  const pairs: [number, string][] = [];
  const todayDate = (b.serviceRosterTodayDate ?? '').trim() || monthDay(b.serviceDate);
  if (todayDate) pairs.push([16, `今日(${todayDate})清潔輪值`]);
  pairs.push([1, rosterNamesList(b.serviceRosterText) || NOT_FILLED]);
  const next = (b.serviceRosterNextDate ?? '').trim() || monthDay(b.serviceDate, 7);
  pairs.push([0, next ? `下主日(${next})服事輪值` : ' ']);
  const people: [string | undefined, number, string][] = [
    [b.serviceRosterChair, 4, ''],
    [b.serviceRosterWorship, 8, ''],
    [b.serviceRosterUsher, 12, ' '],
  ];
  for (const [value, at, after] of people) {
    const { name, title } = rosterPerson(value);
    pairs.push([at, name ? `${name} ` : ' '], [at + 1, title ? `${title}${after}` : ' ']);
  }
  pairs.push([15, orSpace(rosterNamesList(b.serviceRosterCleanNames))]);
  return { slideNumber: 34, replacements: replacements(pairs) };
}

export interface PatchInputs {
  readonly scripture?: ScriptureBodies | null;
  /** Reference date for a birthday month that names none (tests pin it). */
  readonly now?: Date;
}

/** The stored book ("约翰福音 John") in one language: the Chinese name or the English one. */
export function bookInLanguage(book: string, language: 'chinese' | 'english'): string {
  const space = book.indexOf(' ');
  if (space < 0 || !/[\u3400-\u9fff]/.test(book.slice(0, space))) return book;
  return language === 'chinese' ? book.slice(0, space) : book.slice(space + 1).trim();
}

/**
 * Slides 5 and 6: the passage's first page in each language, or, for a language without one
 * (no Bible of that language installed, the passage not in it, the request failed), the
 * reading's reference alone. Without a chosen reading the template's slides stay as they are.
 */
function scripturePagePatches(
  book: string,
  reference: string,
  bodies: ScriptureBodies | null | undefined,
): SlidePatch[] {
  const chinesePages = bodies?.chinesePages ?? [];
  const englishPages = bodies?.englishPages ?? [];
  const chinese = chinesePages.find((p) => p.trim());
  const english = englishPages.map(englishPageLines).find((lines) => lines.some((l) => l.trim()));
  const chosen = !!book && !!reference;
  const patches: SlidePatch[] = [];
  if (chinese !== undefined) {
    patches.push({
      slideNumber: 5,
      scriptureChineseBody: chinese,
      scriptureChineseFontPt: chineseDeckSize(chinesePages),
    });
  } else if (chosen) {
    const text = `${bookInLanguage(book, 'chinese')} ${reference}`;
    patches.push({ slideNumber: 5, scriptureReferenceOnly: { slide: 'chinese', text } });
  }
  if (english !== undefined) {
    patches.push({ slideNumber: 6, scriptureSlide6: { englishLines: english, fontPt: englishDeckSize(englishPages) } });
  } else if (chosen) {
    const text = `${bookInLanguage(book, 'english')} ${reference}`;
    patches.push({ slideNumber: 6, scriptureReferenceOnly: { slide: 'english', text } });
  }
  return patches;
}

/** The patches of every section, in the order the sections are built; not yet merged. */
export function bulletinPatches(b: BulletinRecord, inputs: PatchInputs = {}): SlidePatch[] {
  const patches: SlidePatch[] = [];
  const add = (patch: SlidePatch | undefined) => patch && patches.push(patch);
  if (!blank(b.serviceDate)) {
    add({ slideNumber: 1, coverLine: { serviceDate: b.serviceDate, serviceTime: b.serviceTime?.trim() || '11:00' } });
  }
  if (b.showPreServiceChairName && !blank(b.preServiceChairNames)) {
    add({ slideNumber: 2, preServiceChairName: b.preServiceChairNames.trim() });
  }
  const book = (b.scriptureBook ?? '').trim();
  const reference = (b.scriptureReference ?? '').trim();
  if (book || reference) {
    const pairs: [number, string][] = [];
    if (book) pairs.push([4, `${book}   `]);
    if (reference) pairs.push([5, ` ${reference}`]);
    add({ slideNumber: 4, replacements: replacements(pairs) });
  }
  scripturePagePatches(book, reference, inputs.scripture).forEach(add);
  offeringPatches(b).forEach(add);
  const birthday = readBirthdayNames(b.birthdayMonth, b.birthdayNames, b.serviceDate, inputs.now);
  add({ slideNumber: 24, birthdayNames: birthdayNamesForMonth(birthday.names, birthday.month) });
  if (!blank(b.baptismText)) add({ slideNumber: 27, replacements: [{ textIndex: 3, text: b.baptismText.trim() }] });
  add({
    slideNumber: 35,
    replacements: replacements([
      [16, orSpace((b.verseOfWeek ?? '').trim())],
      [17, ' '],
      [18, ' '],
      [19, ' '],
    ]),
    fitVerseOfWeek: true,
  });
  add(staffMeetingPatch(b));
  add(rotationPatch(b));
  const testimony = normaliseTestimonyDate(b.testimonyShareDate) || monthDay(b.serviceDate, 7);
  if (testimony) {
    add({
      slideNumber: 33,
      replacements: replacements([
        [0, `下主日${testimony}見證分享`],
        [1, testimony],
      ]),
    });
  }
  add(rosterPatch(b));
  return patches;
}

/** The record's slide text overrides as replacement patches. */
export function overridePatches(b: Pick<BulletinRecord, 'slideTextOverrides'>): SlidePatch[] {
  return (b.slideTextOverrides ?? [])
    .filter((o) => Number.isInteger(o?.slide) && Number.isInteger(o?.textIndex) && typeof o.text === 'string')
    .map((o) => ({ slideNumber: o.slide, replacements: [{ textIndex: o.textIndex, text: o.text }] }));
}

/** One patch per slide: later replacements and fields win; sorted by slide and run index. */
export function mergePatches(patches: readonly SlidePatch[]): SlidePatch[] {
  const merged = new Map<number, { patch: SlidePatch; runs: Map<number, string> }>();
  for (const patch of patches) {
    const entry = merged.get(patch.slideNumber) ?? { patch: { slideNumber: patch.slideNumber }, runs: new Map() };
    for (const r of patch.replacements ?? []) entry.runs.set(r.textIndex, r.text);
    const { replacements: _, ...fields } = patch;
    entry.patch = { ...entry.patch, ...fields };
    if (patch.slideNumber !== 1) delete (entry.patch as { coverLine?: unknown }).coverLine;
    merged.set(patch.slideNumber, entry);
  }
  return [...merged.values()]
    .map(({ patch, runs }) => ({
      ...patch,
      replacements: [...runs].sort(([a], [b]) => a - b).map(([textIndex, text]) => ({ textIndex, text })),
    }))
    .sort((a, b) => a.slideNumber - b.slideNumber);
}

/** The patches the composition applies: built-in ones, then the record's overrides. */
export function slidePatches(b: BulletinRecord, inputs: PatchInputs = {}): SlidePatch[] {
  return mergePatches([...bulletinPatches(b, inputs), ...overridePatches(b)]);
}
