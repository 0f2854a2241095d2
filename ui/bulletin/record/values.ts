// Readers and writers of single field values. Each takes whatever arrived (the service or an
// old draft may hold any JSON) and returns the form the rest of the application relies on.

/** Month 1–12 from a number, "7", "07" or a text like "12月"; null when it names none. */
export function parseMonth(value: unknown): number | null {
  if (typeof value === 'number') return Number.isInteger(value) && value >= 1 && value <= 12 ? value : null;
  if (typeof value !== 'string') return null;
  const text = value.trim();
  const digits = /^\d{1,2}$/.test(text) ? text : /(?:^|\D)(\d{1,2})\s*月/.exec(text)?.[1];
  if (!digits) return null;
  const month = Number(digits);
  return month >= 1 && month <= 12 ? month : null;
}

/** The month of a text beginning with YYYY-MM-DD, or null. */
export function serviceDateMonth(serviceDate: unknown): number | null {
  const m = typeof serviceDate === 'string' ? /^\d{4}-(\d{2})-\d{2}/.exec(serviceDate) : null;
  const month = m ? Number(m[1]) : 0;
  return month >= 1 && month <= 12 ? month : null;
}

export interface BirthdayNames {
  month: number;
  /** Month number → names text. */
  names: Record<string, string>;
}

function namesFromObject(value: Record<string, unknown>): Record<string, string> {
  const names: Record<string, string> = {};
  for (const [key, text] of Object.entries(value)) {
    if (!/^\d{1,2}$/.test(key) || typeof text !== 'string') continue;
    const month = Number(key);
    if (month >= 1 && month <= 12) names[String(month)] = text;
  }
  return names;
}

/**
 * Reads `birthdayMonth` and `birthdayNames` together: a plain list of names (older records)
 * becomes the names of the chosen month.
 */
export function readBirthdayNames(
  monthValue: unknown,
  namesValue: unknown,
  serviceDate: unknown,
  now: Date = new Date(),
): BirthdayNames {
  const month = parseMonth(monthValue) ?? serviceDateMonth(serviceDate) ?? now.getMonth() + 1;
  let names: Record<string, string> = {};
  let plain: string | null = null;
  if (namesValue && typeof namesValue === 'object' && !Array.isArray(namesValue)) {
    names = namesFromObject(namesValue as Record<string, unknown>);
  } else if (typeof namesValue === 'string') {
    const text = namesValue.trim();
    if (text.startsWith('{')) {
      try {
        const parsed: unknown = JSON.parse(text);
        if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
          names = namesFromObject(parsed as Record<string, unknown>);
        } else plain = text;
      } catch {
        plain = text;
      }
    } else if (text) plain = text;
  }
  if (plain !== null && !names[String(month)]?.trim()) names[String(month)] = plain;
  return { month, names };
}

export function birthdayNamesForMonth(names: Record<string, string>, month: number): string {
  return (names[String(month)] ?? '').trim();
}

/** JSON text with months in ascending order, leaving out months without names. */
export function writeBirthdayNames(names: Record<string, string>): string {
  const out: Record<string, string> = {};
  for (let month = 1; month <= 12; month++) {
    const text = (names[String(month)] ?? '').trim();
    if (text) out[String(month)] = text;
  }
  return JSON.stringify(out);
}

function amountText(value: unknown): string {
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  return typeof value === 'string' ? value.replace(/[$,\s]/g, '') : '';
}

/** Amount in cents; "$1,200.5" reads as 120050, empty or unreadable text as 0. */
export function readAmountCents(value: unknown): number {
  const text = amountText(value);
  if (!text || !/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(text)) return 0;
  return Math.round(Number(text) * 100);
}

function formatCents(cents: number): string {
  const sign = cents < 0 ? '-' : '';
  const abs = Math.abs(cents);
  return `${sign}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
}

/** Tithes plus other offerings with two decimals; empty when both amounts are empty. */
export function offeringTotal(tithe: unknown, other: unknown): string {
  if (!amountText(tithe) && !amountText(other)) return '';
  return formatCents(readAmountCents(tithe) + readAmountCents(other));
}

export const DEFAULT_SERVICE_TIME = '11:00';

export function normaliseServiceTime(value: unknown): string {
  const m = typeof value === 'string' ? /^(\d{1,2}):(\d{2})/.exec(value.trim()) : null;
  if (!m) return DEFAULT_SERVICE_TIME;
  const hours = Number(m[1]);
  const minutes = Number(m[2]);
  if (hours > 23 || minutes > 59) return DEFAULT_SERVICE_TIME;
  return `${String(hours).padStart(2, '0')}:${m[2]}`;
}

export const WEEKLY_MEETING_VARIANTS = [28, 29, 30] as const;
export type WeeklyMeetingVariant = (typeof WEEKLY_MEETING_VARIANTS)[number];

export function weeklyMeetingVariant(value: unknown): WeeklyMeetingVariant {
  const n =
    typeof value === 'number'
      ? value
      : typeof value === 'string' && /^\s*[+-]?\d+/.test(value)
        ? parseInt(value, 10)
        : NaN;
  return n === 29 || n === 30 ? n : 28;
}

const SHORT_DATE = /\d{1,2}\/\d{1,2}(?:\/\d{2,4})?/;

export function normaliseTestimonyDate(value: unknown): string {
  const text = typeof value === 'string' ? value.trim() : '';
  if (!text) return '';
  if (new RegExp(`^${SHORT_DATE.source}$`).test(text)) return text;
  // First date in the text that is not part of a longer run of digits.
  const inner = new RegExp(`(?<![\\d/])${SHORT_DATE.source}(?![\\d/])`).exec(text);
  return inner ? inner[0] : text;
}

/** Changes whenever the replacement presentations change; stable under key order. */
export function overrideSignature(overrides: Record<string, unknown> | null | undefined): string {
  if (!overrides || typeof overrides !== 'object') return '';
  return Object.entries(overrides)
    .filter((entry): entry is [string, string] => typeof entry[1] === 'string' && entry[1] !== '')
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([key, value]) => `${key}:${value}`)
    .join('|');
}

/** YYYY-MM-DD → its date at local midnight, or null. */
export function parseServiceDate(value: unknown): Date | null {
  const m = typeof value === 'string' ? /^(\d{4})-(\d{2})-(\d{2})/.exec(value) : null;
  if (!m) return null;
  const date = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return date.getMonth() === Number(m[2]) - 1 ? date : null;
}

/** M/D of a YYYY-MM-DD text moved by some days, or null when it is not a date. */
export function monthDay(serviceDate: unknown, plusDays = 0): string | null {
  const date = parseServiceDate(serviceDate);
  if (!date) return null;
  date.setDate(date.getDate() + plusDays);
  return `${date.getMonth() + 1}/${date.getDate()}`;
}
