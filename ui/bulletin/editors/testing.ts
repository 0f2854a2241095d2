// A workspace stand-in for component tests: holds a record, applies set field for real and
// records every write the editors and the stepper send. Like the workspace it lists only the
// ordinary announcements, and it answers a PUT of the announcements by the service's rule.
import { listedAnnouncements, normaliseRecordOnLoad, setField, type BulletinRecord } from '../record';
import { replaceAnnouncements } from '../record/testing';
import type { BulletinEditing } from './context';

export interface FakeWorkspace {
  editing: () => BulletinEditing;
  record: () => BulletinRecord;
  writes: { kind: 'patch' | 'put'; body: unknown }[];
  errors: string[];
}

export function fakeWorkspace(raw: Record<string, unknown>, canManage = true): FakeWorkspace {
  let record = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', ...raw });
  let announcements = listedAnnouncements(record.announcements);
  let stored = record.announcements;
  let ids = 0;
  let selection: string | null = null;
  const writes: FakeWorkspace['writes'] = [];
  const errors: string[] = [];
  const editing = (): BulletinEditing => ({
    record,
    canManage,
    narrow: false,
    selection,
    announcements,
    onSelect: (id) => (selection = id),
    setField: (name, value) => (record = setField(record, name, value)),
    updateRecord: (next) => (record = next),
    acceptRecord: (answer) => {
      record = normaliseRecordOnLoad(answer);
      announcements = listedAnnouncements(record.announcements);
      return record;
    },
    setAnnouncements: (items) => (announcements = [...items]),
    patch: async (fields) => {
      writes.push({ kind: 'patch', body: fields });
      return { ...record, ...fields };
    },
    putAnnouncements: async (items) => {
      writes.push({ kind: 'put', body: items });
      stored = replaceAnnouncements(stored, items, () => `new-${++ids}`);
      return { ...record, announcements: stored };
    },
    explicitSave: async () => {
      writes.push({ kind: 'put', body: announcements });
    },
    showError: (text) => errors.push(text),
    clearError: () => undefined,
    showSuccess: () => undefined,
    refreshPreview: () => undefined,
  });
  return { editing, record: () => record, writes, errors };
}
