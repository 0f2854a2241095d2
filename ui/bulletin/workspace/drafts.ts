// Local drafts: every edit of an automatically saved field is written here at once, so a
// crash, a closed window or a lost connection never costs an edit. One entry per bulletin.
import { readStored, removeStored, storedKeys, writeStored } from '../../api';
import { type AnnouncementEdits, AUTO_SAVED_FIELDS, changedFields, type BulletinRecord } from '../record';

export const DRAFT_PREFIX = 'bulletin-local-draft:';
export const DRAFT_LIFETIME_MS = 2_592_000_000;

export interface LocalDraft {
  bulletinId: string;
  savedAt: string;
  remoteUpdatedAt: string | null;
  fields: Partial<BulletinRecord>;
  dirty: boolean;
  /**
   * The values the service last confirmed, so that only the fields really edited here are
   * merged over a newer record and sent (a colleague's changes to other fields stay).
   */
  baseFields?: Partial<BulletinRecord>;
  /**
   * Announcement texts typed but not yet saved: the announcements are saved by "Save", not
   * automatically, and must outlive a reload until then.
   */
  announcementEdits?: AnnouncementEdits;
}

export interface KeyValueStore {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  keys(): string[];
}

export const browserStore: KeyValueStore = {
  get: readStored,
  set: writeStored,
  remove: removeStored,
  keys: storedKeys,
};

export interface DraftWrite {
  replace?: boolean;
  remoteUpdatedAt?: string | null;
  dirty?: boolean;
  baseFields?: Partial<BulletinRecord>;
  announcementEdits?: AnnouncementEdits;
}

function validEdits(value: object): AnnouncementEdits {
  const edits: AnnouncementEdits = {};
  for (const [id, edit] of Object.entries(value)) {
    const { title, body } = (edit ?? {}) as Record<string, unknown>;
    if (typeof title === 'string' && typeof body === 'string') edits[id] = { title, body };
  }
  return edits;
}

export class DraftStore {
  constructor(
    private readonly store: KeyValueStore,
    private readonly now: () => number,
  ) {}

  /** The entry of a bulletin; stale or unreadable entries are deleted and read as none. */
  read(bulletinId: string): LocalDraft | null {
    const key = DRAFT_PREFIX + bulletinId;
    const text = this.store.get(key);
    if (text === null) return null;
    let draft: LocalDraft | null = null;
    try {
      const value = JSON.parse(text) as Partial<LocalDraft>;
      const savedAt = Date.parse(String(value.savedAt));
      if (value.bulletinId !== bulletinId) return null;
      if (Number.isFinite(savedAt) && this.now() - savedAt <= DRAFT_LIFETIME_MS) {
        draft = {
          bulletinId,
          savedAt: String(value.savedAt),
          remoteUpdatedAt: typeof value.remoteUpdatedAt === 'string' ? value.remoteUpdatedAt : null,
          fields: value.fields && typeof value.fields === 'object' ? value.fields : {},
          dirty: value.dirty === true,
          ...(value.baseFields && typeof value.baseFields === 'object' ? { baseFields: value.baseFields } : {}),
          ...(value.announcementEdits && typeof value.announcementEdits === 'object'
            ? { announcementEdits: validEdits(value.announcementEdits) }
            : {}),
        };
      }
    } catch {
      draft = null;
    }
    if (!draft) this.store.remove(key);
    return draft;
  }

  /** Reads every entry, which clears out the expired ones. */
  readAll(): LocalDraft[] {
    return this.store
      .keys()
      .filter((key) => key.startsWith(DRAFT_PREFIX))
      .map((key) => this.read(key.slice(DRAFT_PREFIX.length)))
      .filter((d): d is LocalDraft => d !== null);
  }

  write(bulletinId: string, fields: Partial<BulletinRecord>, options: DraftWrite = {}): void {
    const old = this.read(bulletinId);
    const draft: LocalDraft = {
      bulletinId,
      savedAt: new Date(this.now()).toISOString(),
      remoteUpdatedAt: options.remoteUpdatedAt !== undefined ? options.remoteUpdatedAt : (old?.remoteUpdatedAt ?? null),
      fields: options.replace || !old ? { ...fields } : { ...old.fields, ...fields },
      dirty: options.dirty ?? true,
    };
    const baseFields = options.baseFields ?? old?.baseFields;
    if (baseFields) draft.baseFields = baseFields;
    const edits = options.announcementEdits ?? old?.announcementEdits;
    if (edits && Object.keys(edits).length > 0) draft.announcementEdits = edits;
    this.store.set(DRAFT_PREFIX + bulletinId, JSON.stringify(draft));
  }

  /** Keeps the unsaved announcement texts, leaving the rest of the entry as it is. */
  writeAnnouncementEdits(bulletinId: string, edits: AnnouncementEdits): void {
    const old = this.read(bulletinId);
    if (!old && Object.keys(edits).length === 0) return;
    this.write(bulletinId, old?.fields ?? {}, {
      replace: true,
      remoteUpdatedAt: old?.remoteUpdatedAt ?? null,
      dirty: old?.dirty ?? false,
      announcementEdits: edits,
    });
  }

  markClean(bulletinId: string, updatedAt: string | null | undefined): void {
    const old = this.read(bulletinId);
    const fields = old?.fields ?? {};
    this.write(bulletinId, fields, {
      replace: true,
      remoteUpdatedAt: updatedAt ?? null,
      dirty: false,
      baseFields: fields,
    });
  }

  isDirty(bulletinId: string): boolean {
    return this.read(bulletinId)?.dirty === true;
  }
}

/**
 * The draft's fields over the record when the draft is dirty or not older than the record.
 * When the draft knows what the service had confirmed, only the fields edited since are
 * copied, so changes others made meanwhile to other fields survive.
 */
export function mergeDraft(
  record: BulletinRecord,
  draft: LocalDraft | null,
): { record: BulletinRecord; dirty: boolean } {
  if (!draft || Object.keys(draft.fields).length === 0) return { record, dirty: false };
  const recordTime = record.updatedAt ? Date.parse(record.updatedAt) || 0 : 0;
  if (!draft.dirty && Date.parse(draft.savedAt) < recordTime) return { record, dirty: false };
  const fields = draft.baseFields ? changedFields(draft.fields, draft.baseFields) : AUTO_SAVED_FIELDS;
  const merged: Record<string, unknown> = { ...record };
  for (const field of fields) if (field in draft.fields) merged[field] = draft.fields[field];
  return { record: merged as unknown as BulletinRecord, dirty: draft.dirty };
}
