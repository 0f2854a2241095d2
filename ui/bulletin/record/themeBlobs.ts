// The record's derived template blob ids: the edited template of the chosen holiday and
// activity, taken from the shared holiday-template map (none for Baptism, which has a slide
// of its own in the template deck).
import type { BulletinRecord } from './fields';
import { validActivityKey, validHolidayKey } from './options';

type ThemeBlobs = Pick<BulletinRecord, 'holidayCelebrationBlobId' | 'activityBlobId'>;

export function expectedThemeBlobs(record: BulletinRecord, templates: ReadonlyMap<string, string>): ThemeBlobs {
  const holiday = validHolidayKey(record.holidayCelebration);
  const activity = validActivityKey(record.activitySelection);
  return {
    holidayCelebrationBlobId: (holiday && templates.get(holiday)) || null,
    activityBlobId: (activity && activity !== 'baptism' && templates.get(activity)) || null,
  };
}

/** The record with its derived blob ids in step with the map; the same record when they are. */
export function withThemeBlobs(record: BulletinRecord, templates: ReadonlyMap<string, string>): BulletinRecord {
  const expected = expectedThemeBlobs(record, templates);
  if (
    expected.holidayCelebrationBlobId === (record.holidayCelebrationBlobId ?? null) &&
    expected.activityBlobId === (record.activityBlobId ?? null)
  )
    return record;
  return { ...record, ...expected };
}
