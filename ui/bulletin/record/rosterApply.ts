// The rotation's values written into a record: every roster field the schedule sets, except the
// ones corrected by hand, and the replacement slides a changed roster makes stale.
import { type BulletinRecord, ROSTER_FIELDS, type RosterField } from './fields';
import type { RosterValues } from './stores';

const blank = (value: string): boolean => value.trim() === '';

const comparable = (value: string): string =>
  value
    .replace(/[,，、;；/\n\r\t]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();

/** Drops the replacement slides that a changed roster makes stale. */
export function dropRosterOverrides(record: BulletinRecord): void {
  delete record.sectionPptxOverrides.service_roster;
  delete record.sectionPptxOverrides.rotation;
  record.slideTextOverrides = record.slideTextOverrides.filter((o) => o.slide !== 32 && o.slide !== 34);
}

/**
 * Writes the rotation's values into the record, except into fields corrected by hand; true when
 * a roster field really changed.
 */
export function applyRoster(record: BulletinRecord, values: RosterValues | null): boolean {
  if (!values) return false;
  let changed = false;
  for (const field of ROSTER_FIELDS) {
    if (record.rosterCorrections?.includes(field)) continue;
    const value = values[field];
    if (value === undefined || (field !== 'serviceRosterTodayDate' && blank(value))) continue;
    if (comparable(value) !== comparable(record[field])) changed = true;
    record[field] = value;
  }
  return changed;
}

/** The roster fields whose value the schedule gives (those not corrected by hand). */
export function scheduledRosterFields(record: BulletinRecord, values: RosterValues | null): RosterField[] {
  if (!values) return [];
  return ROSTER_FIELDS.filter((field) => !record.rosterCorrections.includes(field) && !blank(values[field] ?? ''));
}
