// What the editors and the stepper need from the workspace that holds the open record. The
// workspace owns the record, its saving and the preview; the editors only change fields and,
// for the few writes that are not automatic, send their own request through it.
import type { MessageKey } from '../../i18n';
import type { AnnouncementItem, BulletinRecord, FieldName } from '../record';

export interface ThemeOptionChoice {
  readonly key: string;
  readonly title: string;
}

/** The shared holiday and activity templates, for the template manager (managers only). */
export interface ThemeOptionsAccess {
  /** Option key → edited template in use; null until the store has loaded. */
  readonly templates: ReadonlyMap<string, string> | null;
  /** The original upload of a user-added option. */
  ownBlob(key: string): string | undefined;
  /** Checks, uploads and adds an option; resolves with its key. */
  add(kind: 'holiday' | 'activity', name: string, file: File): Promise<string>;
  rename(key: string, title: string): Promise<void>;
  remove(key: string): Promise<void>;
  replace(kind: 'holiday' | 'activity', key: string, label: string, file: File): Promise<void>;
  restore(key: string): Promise<void>;
  /** Hands the template in use to the web view as "{label}.pptx"; false when it has no file. */
  download(key: string, label: string): Promise<boolean>;
}

export interface DriveStatusView {
  readonly configured?: boolean;
  readonly serviceAccountEmail?: string;
  readonly rotationFileId?: string;
  readonly lastError?: string | null;
  readonly rotation?: {
    readonly fileId?: string;
    readonly name?: string;
    readonly lastSyncedAt?: string | null;
    readonly lastError?: string | null;
    readonly lastErrorDetail?: string;
  };
  readonly birthday?: { readonly lastSyncedAt?: string | null };
}

export interface DriveItemView {
  readonly id: string;
  readonly name: string;
  readonly mimeType: string;
  readonly modifiedTime?: string;
}

/** The service rotation's shared-drive spreadsheet, for the drive panel (managers only). */
export interface RotationAccess {
  readonly status: DriveStatusView | null;
  browse(folderId: string): Promise<{ items: readonly DriveItemView[]; serviceAccountEmail?: string }>;
  /** Chooses and syncs; resolves with the error code the service reported, or null. */
  choose(fileIdOrUrl: string): Promise<string | null>;
}

export interface BulletinEditing {
  readonly record: BulletinRecord;
  /** The manage-bulletin permission: without it every control is disabled and actions are absent. */
  readonly canManage: boolean;
  /** The compact layout (window width up to 1100 px). */
  readonly narrow: boolean;
  /** A full (explicit) save runs: fields it sends are not edited meanwhile. */
  readonly fullSaveRunning?: boolean;
  /** The section being edited, and the one the preview shows. */
  readonly selection: string | null;
  readonly previewSection?: string | null;
  /** The workspace's announcement list (with the sample items while the record has none). */
  readonly announcements: readonly AnnouncementItem[];
  /** Holiday and activity options added by users, when the workspace has loaded them. */
  readonly holidayOptions?: readonly ThemeOptionChoice[];
  readonly activityOptions?: readonly ThemeOptionChoice[];
  readonly themeOptions?: ThemeOptionsAccess;
  readonly rotation?: RotationAccess;
  /** False when the loaded rotation has no names after the record's date (the roster notice). */
  readonly rosterHasLaterNames?: boolean;
  /** Roster fields whose value comes from the rotation schedule (not corrected by hand). */
  readonly rosterFromSchedule?: readonly string[];

  onSelect(sectionId: string): void;
  /** The record's set field, followed by the automatic save. */
  setField<K extends FieldName>(name: K, value: BulletinRecord[K]): void;
  /** An in-memory change made before a write of its own (not through the automatic save). */
  updateRecord(next: BulletinRecord): void;
  /** A record answered by the service: normalised and made the open record. */
  acceptRecord(raw: unknown): BulletinRecord;
  setAnnouncements(items: readonly AnnouncementItem[]): void;
  /** PATCH of the open record; resolves with the service's unnormalised answer. */
  patch(fields: Partial<BulletinRecord>): Promise<unknown>;
  putAnnouncements(
    items: readonly Pick<AnnouncementItem, 'id' | 'sortOrder' | 'category' | 'title' | 'body'>[],
  ): Promise<unknown>;
  /** The full save of the announcement editor's "Save". */
  explicitSave(fields: Partial<BulletinRecord>, withAnnouncements: boolean): Promise<void>;
  /** A text for the error line, as it comes (already translated where a Part asks for that). */
  showError(text: string): void;
  clearError(): void;
  showSuccess(key: MessageKey): void;
  refreshPreview(delayMs?: number): void;
  scrollPreviewToSlide?(slide: number): void;
  /** Opens the slide editor for a section (or shows it in the preview on the narrow layout). */
  editSlides?(sectionKey: string): void;
  /** Switches to the record of that date when one exists; false when there is none. */
  openRecordForDate?(serviceDate: string): boolean;
  /** Increased whenever the worship playlist must be read again. */
  readonly playlistRefresh?: number;
  /** Back from the video service's sign-in that the worship step started. */
  readonly worshipSignInReturn?: { readonly outcome: string; readonly reason: string | null } | null;
  /** The worship playlist changed: the preview reads it again. */
  playlistChanged?(): void;
  /** The replacement upload and template restore of a section's slides. */
  uploadSectionSlides?(sectionKey: string, file: File): Promise<void>;
  restoreSectionSlides?(sectionKey: string): Promise<void>;
}
