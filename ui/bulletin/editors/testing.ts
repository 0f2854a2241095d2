// A workspace stand-in for component tests: holds a record, applies set field for real and
// records every write the editors and the stepper send.
import { normaliseRecordOnLoad, setField, type BulletinRecord } from '../record';
import type { BulletinEditing } from './context';

export interface FakeWorkspace {
  editing: () => BulletinEditing;
  record: () => BulletinRecord;
  writes: { kind: 'patch' | 'put'; body: unknown }[];
  errors: string[];
}

export function fakeWorkspace(raw: Record<string, unknown>, canManage = true): FakeWorkspace {
  let record = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', ...raw });
  let announcements = record.announcements;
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
    acceptRecord: (answer) => (record = normaliseRecordOnLoad(answer)),
    setAnnouncements: (items) => (announcements = [...items]),
    patch: async (fields) => {
      writes.push({ kind: 'patch', body: fields });
      return { ...record, ...fields };
    },
    putAnnouncements: async (items) => {
      writes.push({ kind: 'put', body: items });
      return { ...record, announcements: items };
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
