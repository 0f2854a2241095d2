// The one way editors change the open record. Besides storing the value it throws away what
// the change makes stale: a replacement presentation or slide text edits made for the old
// value would otherwise silently show outdated content in the deck.
import { type BulletinRecord, FIELD_SECTIONS, type FieldName, ROSTER_FIELDS, type RosterField } from './fields';
import { dropRosterOverrides, applyRoster } from './rosterApply';
import type { RecordStores } from './stores';
import { withThemeBlobs } from './themeBlobs';
import { offeringTotal } from './values';

const ROSTER_TEXTS: ReadonlySet<string> = new Set([
  'serviceRosterText',
  'serviceRosterChair',
  'serviceRosterWorship',
  'serviceRosterUsher',
  'serviceRosterCleanNames',
]);

/** Returns a new record with the field set; the input record is not changed. */
export function setField<K extends FieldName>(
  record: BulletinRecord,
  name: K,
  value: BulletinRecord[K],
  stores: RecordStores = {},
): BulletinRecord {
  const next: BulletinRecord = {
    ...record,
    [name]: value,
    sectionPptxOverrides: { ...record.sectionPptxOverrides },
  };

  // A roster value typed here is a correction: it stays, whatever the schedule says later. On
  // another date the corrections of the old week no longer apply.
  if ((ROSTER_FIELDS as readonly string[]).includes(name) && !record.rosterCorrections.includes(name as RosterField)) {
    next.rosterCorrections = [...record.rosterCorrections, name as RosterField];
  }
  if (name === 'serviceDate' && value !== record.serviceDate) next.rosterCorrections = [];

  if (name === 'serviceDate' && stores.roster && typeof value === 'string' && stores.roster.hasWeekOnOrAfter(value)) {
    if (applyRoster(next, stores.roster.valuesFor(value))) dropRosterOverrides(next);
  }

  const rule = FIELD_SECTIONS.get(name);
  if (rule?.dropOverride) delete next.sectionPptxOverrides[rule.dropOverride];
  if (rule && rule.dropSlides.length > 0) {
    next.slideTextOverrides = next.slideTextOverrides.filter((o) => !rule.dropSlides.includes(o.slide));
  }

  if (stores.themeTemplates && (name === 'holidayCelebration' || name === 'activitySelection')) {
    Object.assign(next, withThemeBlobs(next, stores.themeTemplates));
  }

  if (stores.roster?.rememberEdit && ROSTER_TEXTS.has(name)) stores.roster.rememberEdit(next);

  if (name === 'offeringTitheAmount' || name === 'offeringOtherAmount') {
    next.offeringTotalAmount = offeringTotal(next.offeringTitheAmount, next.offeringOtherAmount);
  }
  return next;
}
