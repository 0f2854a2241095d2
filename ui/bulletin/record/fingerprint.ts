// A text per record that changes whenever an automatically saved field changes; the workspace
// compares it with the last confirmed one to know whether anything is left to save.
import { AUTO_SAVED_FIELDS, type AutoSavedField, type BulletinRecord } from './fields';
import { overrideSignature } from './values';

export function fieldValueForm(record: Partial<BulletinRecord>, field: AutoSavedField): string {
  const value = record[field];
  switch (field) {
    case 'sectionPptxOverrides':
      return overrideSignature(record.sectionPptxOverrides);
    case 'hiddenSections':
      return Array.isArray(value) ? [...(value as string[])].sort().join(',') : '';
    case 'weeklyMeetingTemplates':
      return Array.isArray(value)
        ? record.weeklyMeetingTemplates!.map((t) => `${t.id}:${t.blobId}:${t.label}`).join('|')
        : '';
    default:
      return value === undefined ? 'null' : JSON.stringify(value);
  }
}

export const FINGERPRINT_SEPARATOR = '\u0001';

export function recordFingerprint(record: Partial<BulletinRecord>): string {
  return AUTO_SAVED_FIELDS.map((field) => `${field}=${fieldValueForm(record, field)}`).join(FINGERPRINT_SEPARATOR);
}

/** The automatically saved fields of a record, as stored in a local draft. */
export function autoSavedFields(record: Partial<BulletinRecord>): Partial<BulletinRecord> {
  const out: Record<string, unknown> = {};
  for (const field of AUTO_SAVED_FIELDS) if (record[field] !== undefined) out[field] = record[field];
  return out as Partial<BulletinRecord>;
}

/** The automatically saved fields whose value differs between two records. */
export function changedFields(record: Partial<BulletinRecord>, base: Partial<BulletinRecord>): AutoSavedField[] {
  return AUTO_SAVED_FIELDS.filter((field) => fieldValueForm(record, field) !== fieldValueForm(base, field));
}
