// The service rotation as the record sees it: quarterly schedules of Sundays, the roster values
// of a service date, and manual roster edits written back into a schedule so the following
// week agrees with what the staff typed.
import type { BulletinRecord } from './fields';
import type { RosterValues } from './stores';
import { monthDay } from './values';

export interface RotationWeek {
  date: string;
  chair: string;
  usher: string;
  scripture: string;
  communionOrTestimony: string;
  worship: string;
  sound: string;
  cleaning: string;
}

export interface RotationSchedule {
  source: string;
  quarter: { year: number; startMonth: number; endMonth: number };
  weeks: RotationWeek[];
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const NAME_SEPARATORS = /[,，;；\r\n]+/;

const str = (v: unknown): string => (typeof v === 'string' ? v : '');
const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** The schedules of a service answer as plain copies; anything malformed is dropped. */
export function readSchedules(raw: unknown): RotationSchedule[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .filter((s): s is Record<string, unknown> => !!s && typeof s === 'object')
    .map((s) => {
      const q = (s.quarter && typeof s.quarter === 'object' ? s.quarter : {}) as Record<string, unknown>;
      const weeks = (Array.isArray(s.weeks) ? s.weeks : [])
        .filter((w): w is Record<string, unknown> => !!w && typeof w === 'object' && ISO_DATE.test(str(w.date)))
        .map((w) => ({
          date: str(w.date),
          chair: str(w.chair),
          usher: str(w.usher),
          scripture: str(w.scripture),
          communionOrTestimony: str(w.communionOrTestimony),
          worship: str(w.worship),
          sound: str(w.sound),
          cleaning: str(w.cleaning),
        }));
      return {
        source: str(s.source),
        quarter: { year: num(q.year), startMonth: num(q.startMonth), endMonth: num(q.endMonth) },
        weeks,
      };
    });
}

export function cloneSchedules(list: readonly RotationSchedule[]): RotationSchedule[] {
  return list.map((s) => ({ ...s, quarter: { ...s.quarter }, weeks: s.weeks.map((w) => ({ ...w })) }));
}

const collapse = (text: string): string => text.replace(/\s+/g, ' ').trim();

/** A roster text for comparison: its names, white space collapsed, joined with ",". */
export function comparableNames(text: string): string {
  return text.split(NAME_SEPARATORS).map(collapse).filter(Boolean).join(',');
}

/** A cleaning text of the schedule as the record holds it: one name per line. */
export function namesPerLine(text: string): string {
  return text.split(NAME_SEPARATORS).map(collapse).filter(Boolean).join('\n');
}

/** A slide date M/D read back against a service date; next year when the month is earlier. */
export function readRosterDate(text: string, serviceDate: string): string | null {
  const m = /^(\d{1,2})\/(\d{1,2})$/.exec(text.trim());
  const s = ISO_DATE.exec(serviceDate);
  if (!m || !s) return null;
  const month = Number(m[1]);
  const day = Number(m[2]);
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  const year = Number(s[1]) + (month < Number(s[2]) ? 1 : 0);
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

const hasNames = (w: RotationWeek): boolean => [w.chair, w.usher, w.worship, w.cleaning].some((v) => v.trim() !== '');

export interface RosterLookup {
  /** Whether the service date has a week of its own (today's fields and the quarter apply). */
  readonly hasToday: boolean;
  readonly values: Required<RosterValues>;
}

/** The roster values of a service date; null when neither its week nor a later one exists. */
export function lookupRoster(schedules: readonly RotationSchedule[], serviceDate: string): RosterLookup | null {
  if (!ISO_DATE.test(serviceDate)) return null;
  let todayWeek: RotationWeek | null = null;
  let todaySchedule: RotationSchedule | null = null;
  for (const s of schedules) {
    const w = s.weeks.find((x) => x.date === serviceDate);
    if (w) {
      todayWeek = w;
      todaySchedule = s;
      break;
    }
  }
  let later: { week: RotationWeek; schedule: RotationSchedule } | null = null;
  for (const s of schedules)
    for (const w of s.weeks)
      if (w.date > serviceDate && (!later || w.date < later.week.date)) later = { week: w, schedule: s };
  if (!todayWeek && !later) return null;

  let next = later;
  if (todayWeek && todaySchedule) {
    const following = todaySchedule.weeks[todaySchedule.weeks.indexOf(todayWeek) + 1];
    if (following && following.date > todayWeek.date) next = { week: following, schedule: todaySchedule };
  }
  const quarter = (todaySchedule ?? next?.schedule)?.quarter;
  const nw = next?.week;
  return {
    hasToday: !!todayWeek,
    values: {
      serviceRosterTodayDate: todayWeek ? (monthDay(todayWeek.date) ?? '') : '',
      serviceRosterText: todayWeek ? namesPerLine(todayWeek.cleaning) : '',
      serviceRosterNextDate: nw ? (monthDay(nw.date) ?? '') : '',
      serviceRosterChair: nw ? collapse(nw.chair) : '',
      serviceRosterWorship: nw ? collapse(nw.worship) : '',
      serviceRosterUsher: nw ? collapse(nw.usher) : '',
      serviceRosterCleanNames: nw ? namesPerLine(nw.cleaning) : '',
      rotationStartMonth: quarter?.startMonth ? String(quarter.startMonth) : '',
      rotationEndMonth: quarter?.endMonth ? String(quarter.endMonth) : '',
    },
  };
}

/**
 * What applying the roster writes into a record with that service date: every field of a
 * week of its own (an empty next date becomes the date plus 7 days); without one, only next
 * Sunday's fields; without any week, only that next date.
 */
export function rosterToApply(lookup: RosterLookup | null, serviceDate: string): RosterValues | null {
  const fallback = monthDay(serviceDate, 7);
  if (!lookup) return fallback ? { serviceRosterNextDate: fallback } : null;
  const v = lookup.values;
  const nextDate = v.serviceRosterNextDate || fallback || '';
  if (lookup.hasToday) return { ...v, serviceRosterNextDate: nextDate };
  return {
    serviceRosterNextDate: nextDate,
    serviceRosterChair: v.serviceRosterChair,
    serviceRosterWorship: v.serviceRosterWorship,
    serviceRosterUsher: v.serviceRosterUsher,
    serviceRosterCleanNames: v.serviceRosterCleanNames,
  };
}

const TRAILING_TITLE = /\s*(姊妹|姐妹|弟兄|師母|师母)$/;
const HONORIFIC = /(弟兄|姐妹|姊妹)$/;

/** Of a record's name and the schedule's, the schedule's when it only adds the honorific. */
export function preferScheduleName(recordValue: string, scheduleValue: string): string | null {
  const own = recordValue.trim();
  const theirs = scheduleValue.trim();
  const base = (s: string) => s.replace(TRAILING_TITLE, '').trim();
  if (!HONORIFIC.test(own) && HONORIFIC.test(theirs) && base(own) === base(theirs)) return scheduleValue;
  return null;
}

/** True when any week after the date has names (and for a date that is not YYYY-MM-DD). */
export function hasLaterNames(schedules: readonly RotationSchedule[], serviceDate: string): boolean {
  if (!ISO_DATE.test(serviceDate)) return true;
  return schedules.some((s) => s.weeks.some((w) => w.date > serviceDate && hasNames(w)));
}

export type RosterEdit = Pick<
  BulletinRecord,
  | 'serviceDate'
  | 'serviceRosterText'
  | 'serviceRosterNextDate'
  | 'serviceRosterChair'
  | 'serviceRosterWorship'
  | 'serviceRosterUsher'
  | 'serviceRosterCleanNames'
>;

export function rosterEditOf(record: BulletinRecord): RosterEdit {
  const { serviceDate, serviceRosterText, serviceRosterNextDate, serviceRosterChair } = record;
  const { serviceRosterWorship, serviceRosterUsher, serviceRosterCleanNames } = record;
  return {
    serviceDate,
    serviceRosterText,
    serviceRosterNextDate,
    serviceRosterChair,
    serviceRosterWorship,
    serviceRosterUsher,
    serviceRosterCleanNames,
  };
}

function writeWeek(schedules: RotationSchedule[], date: string, values: Partial<RotationWeek>): void {
  const holder = schedules.find((s) => s.weeks.some((w) => w.date === date));
  if (holder) {
    Object.assign(holder.weeks.find((w) => w.date === date) as RotationWeek, values);
    return;
  }
  const first = schedules[0];
  if (!first) return;
  const week: RotationWeek = {
    date,
    chair: '',
    usher: '',
    scripture: '',
    communionOrTestimony: '',
    worship: '',
    sound: '',
    cleaning: '',
    ...values,
  };
  first.weeks.push(week);
  first.weeks.sort((a, b) => a.date.localeCompare(b.date));
}

/** Writes a remembered roster edit into the schedules (changed in place). */
export function writeRosterEdit(schedules: RotationSchedule[], edit: RosterEdit): void {
  if (!ISO_DATE.test(edit.serviceDate)) return;
  writeWeek(schedules, edit.serviceDate, { cleaning: edit.serviceRosterText });
  const next = readRosterDate(edit.serviceRosterNextDate, edit.serviceDate);
  if (!next) return;
  writeWeek(schedules, next, {
    chair: edit.serviceRosterChair,
    worship: edit.serviceRosterWorship,
    usher: edit.serviceRosterUsher,
    cleaning: edit.serviceRosterCleanNames,
  });
}
