// Values of the week a bulletin is for, worked out from its service date. They stand in for
// fields left empty, so neither an editor nor the deck shows another week's sample values.
import type { BulletinRecord } from './fields';
import { monthDay, parseServiceDate } from './values';

/** MM/DD/YYYY of the service date moved by some days ("12/13/2026"), or null. */
export function slashDate(serviceDate: unknown, plusDays = 0): string | null {
  const date = parseServiceDate(serviceDate);
  if (!date) return null;
  date.setDate(date.getDate() + plusDays);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(date.getMonth() + 1)}/${pad(date.getDate())}/${date.getFullYear()}`;
}

/** First and last month of the service date's calendar quarter (10 and 12 in December). */
export function quarterOf(serviceDate: unknown): [number, number] | null {
  const date = parseServiceDate(serviceDate);
  if (!date) return null;
  const first = Math.floor(date.getMonth() / 3) * 3 + 1;
  return [first, first + 2];
}

/** The defaults that depend on the week: last week's offering, this month's staff meeting
 * heading and next Sunday's testimony. Empty for a record without a readable date. */
export function weekDefaults(serviceDate: unknown): {
  lastWeekOfferingDate?: string;
  staffMeetingYear?: string;
  staffMeetingMonth?: string;
  testimonyShareDate?: string;
} {
  const date = parseServiceDate(serviceDate);
  if (!date) return {};
  return {
    lastWeekOfferingDate: slashDate(serviceDate, -7) ?? undefined,
    staffMeetingYear: String(date.getFullYear()),
    staffMeetingMonth: String(date.getMonth() + 1),
    testimonyShareDate: monthDay(serviceDate, 7) ?? undefined,
  };
}

/** Fills the week's defaults into the record's empty fields. Dates and amounts of a particular
 * week are never taken from a sample: what the service date tells is filled in, amounts stay
 * empty. */
export function fillWeekDefaults(record: BulletinRecord): void {
  for (const [field, value] of Object.entries(weekDefaults(record.serviceDate))) {
    const name = field as keyof ReturnType<typeof weekDefaults>;
    if (value && !(record[name] ?? '').trim()) record[name] = value;
  }
}
