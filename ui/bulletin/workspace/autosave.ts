// The automatic save: edits go to the local draft at once and to the service after 1800 ms
// without further changes. One save is in flight at a time; an answer that arrives after the
// user typed on is not applied (it would overwrite newer text) and another save follows.
// Failures are silent and retried while the record still differs from what the service has.
import { apiErrorCode } from '../../api';
import {
  AUTO_SAVED_FIELDS,
  autoSavedFields,
  type BulletinRecord,
  changedFields,
  fieldSection,
  fieldValueForm,
  FINGERPRINT_SEPARATOR,
  recordFingerprint,
} from '../record';
import { type Clock, Timer } from './clock';
import type { DraftStore } from './drafts';
import type { BulletinService } from './service';

export const AUTOSAVE_DELAY_MS = 1800;

export interface AutoSaveHost {
  clock: Clock;
  drafts: DraftStore;
  service: BulletinService;
  canManage(): boolean;
  /** The open record right now. */
  record(): BulletinRecord | null;
  /** An explicit save, a slide upload or another workspace write is running. */
  otherWriteInProgress(): boolean;
  /** The confirmed answer: fields and `updatedAt` to put into the open record. */
  applyAnswer(fields: Partial<BulletinRecord>, updatedAt: string | undefined): void;
  /** Which section is being saved (null when none) and whether a save runs. */
  reportStatus(busySection: string | null, running: boolean): void;
  /**
   * The service refused to move the bulletin onto a date another bulletin has; the open
   * record goes back to the confirmed date so the other edits can still be saved.
   */
  dateTaken(confirmedDate: string): void;
  /** Turns a record answered by the service into the in-memory form. */
  normalise(raw: unknown): BulletinRecord;
}

/**
 * The body of an automatic save: the defined fields except the replacement map; with the
 * values last confirmed by the service, only the fields that differ from them, so a
 * colleague's change to another field is not overwritten with the old value.
 */
export function autoSaveBody(
  record: BulletinRecord,
  confirmed: Partial<BulletinRecord> | null = null,
): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  const fields = confirmed ? changedFields(record, confirmed) : AUTO_SAVED_FIELDS;
  for (const field of fields) {
    if (field === 'sectionPptxOverrides' || record[field] === undefined) continue;
    body[field] = record[field];
  }
  if ('hiddenSections' in body) {
    body.skipTestimonyWeek = record.hiddenSections.includes('testimony_week');
    body.skipDepartmentReports = record.hiddenSections.includes('department_reports');
  }
  return body;
}

export class AutoSaver {
  private bulletinId: string | null = null;
  private baseline: string | null = null;
  /** The automatically saved fields as the service last confirmed them, when known. */
  private confirmed: Partial<BulletinRecord> | null = null;
  private inFlight: string | null = null;
  private furtherNeeded = false;
  private busySection: string | null = null;
  private readonly timer: Timer;

  constructor(private readonly host: AutoSaveHost) {
    this.timer = new Timer(host.clock, () => void this.fire());
  }

  /**
   * A record with a new id became the open one; `dirty` says whether a dirty draft was merged,
   * `confirmed` what the service had confirmed before those edits (when the draft knows it).
   */
  takeUp(record: BulletinRecord, dirty: boolean, confirmed: Partial<BulletinRecord> | null = null): void {
    this.timer.cancel();
    this.bulletinId = record.id;
    this.furtherNeeded = false;
    this.baseline = dirty ? null : recordFingerprint(record);
    this.confirmed = dirty ? confirmed : autoSavedFields(record);
  }

  /** The service confirmed this record (a reload or a write of another part). */
  confirm(record: BulletinRecord): void {
    if (record.id !== this.bulletinId) return;
    this.baseline = recordFingerprint(record);
    this.confirmed = autoSavedFields(record);
    this.host.drafts.markClean(record.id, record.updatedAt);
  }

  /**
   * A direct write of these fields was answered: their values are now confirmed, so the automatic
   * save does not send them again. Edits of other fields still wait for it.
   */
  confirmWritten(answer: BulletinRecord, written: readonly string[]): void {
    const record = this.host.record();
    if (answer.id !== this.bulletinId || !record || record.id !== answer.id || !this.confirmed) return;
    const fields = AUTO_SAVED_FIELDS.filter((field) => written.includes(field) && answer[field] !== undefined);
    if (fields.length === 0) return;
    const confirmed: Record<string, unknown> = { ...this.confirmed };
    for (const field of fields) confirmed[field] = answer[field];
    this.confirmed = confirmed as Partial<BulletinRecord>;
    if (changedFields(record, this.confirmed).some((field) => field !== 'sectionPptxOverrides')) {
      this.host.drafts.write(record.id, autoSavedFields(record), { baseFields: this.confirmed });
      return;
    }
    this.timer.cancel();
    this.baseline = recordFingerprint(record);
    this.host.drafts.markClean(record.id, answer.updatedAt);
  }

  /** Nothing open any more: forget the pending save (its draft stays stored). */
  close(): void {
    this.timer.cancel();
    this.bulletinId = null;
    this.baseline = null;
    this.confirmed = null;
  }

  get hasBaseline(): boolean {
    return this.baseline !== null;
  }

  get saving(): boolean {
    return this.inFlight !== null;
  }

  /** Runs after every change of the open record. */
  changed(record: BulletinRecord): void {
    const { drafts } = this.host;
    const current = record.id === this.bulletinId;
    // An edit made while another bulletin is loading still lands in its own draft, and is
    // sent when that bulletin is opened again.
    drafts.write(record.id, autoSavedFields(record), {
      remoteUpdatedAt: record.updatedAt ?? null,
      dirty: true,
      ...(current && this.confirmed ? { baseFields: this.confirmed } : {}),
    });
    if (!current) return;
    const fingerprint = recordFingerprint(record);
    if (fingerprint === this.baseline) {
      drafts.markClean(record.id, record.updatedAt);
      return;
    }
    if (this.inFlight !== null) {
      if (this.inFlight !== fingerprint) this.furtherNeeded = true;
      return;
    }
    this.busySection = this.changedSection(record);
    this.timer.restart(AUTOSAVE_DELAY_MS);
  }

  private changedSection(record: BulletinRecord): string | null {
    const base = this.baseline?.split(FINGERPRINT_SEPARATOR);
    for (const [i, field] of AUTO_SAVED_FIELDS.entries()) {
      const section = fieldSection(field);
      if (!section) continue;
      if (!base || base[i] !== `${field}=${fieldValueForm(record, field)}`) return section;
    }
    return null;
  }

  private async fire(): Promise<void> {
    const host = this.host;
    if (host.otherWriteInProgress() || this.inFlight !== null) {
      this.timer.restart(AUTOSAVE_DELAY_MS);
      return;
    }
    const record = host.record();
    if (!record || record.id !== this.bulletinId) return;
    const fingerprint = recordFingerprint(record);
    if (!host.canManage()) {
      // Viewers may edit locally (to try things in the preview) but never write.
      this.baseline = fingerprint;
      this.confirmed = autoSavedFields(record);
      host.drafts.markClean(record.id, record.updatedAt);
      return;
    }
    if (fingerprint === this.baseline) return;
    const body = autoSaveBody(record, this.confirmed);
    if (Object.keys(body).length === 0) {
      this.baseline = fingerprint;
      host.drafts.markClean(record.id, record.updatedAt);
      return;
    }

    const id = record.id;
    this.inFlight = fingerprint;
    this.furtherNeeded = false;
    host.reportStatus(this.changedSection(record) ?? this.busySection, true);
    try {
      const answer = host.normalise(await host.service.patch(id, body));
      const current = host.record();
      if (current && current.id === id && this.bulletinId === id) {
        if (recordFingerprint(current) !== fingerprint) {
          this.furtherNeeded = true;
        } else {
          const confirmed: BulletinRecord = {
            ...current,
            ...autoSavedFields(answer),
            sectionPptxOverrides: current.sectionPptxOverrides,
            updatedAt: answer.updatedAt,
          };
          this.baseline = recordFingerprint(confirmed);
          this.confirmed = autoSavedFields(confirmed);
          host.drafts.markClean(id, answer.updatedAt);
          host.applyAnswer(autoSavedFields(confirmed), answer.updatedAt);
        }
      }
    } catch (error) {
      this.furtherNeeded = true;
      // Retrying cannot help here, and every other edit would wait behind it for good.
      const confirmedDate = this.confirmed?.serviceDate;
      if ('serviceDate' in body && confirmedDate && apiErrorCode(error) === 'bulletin_exists') {
        host.dateTaken(confirmedDate);
      }
    } finally {
      this.inFlight = null;
      host.reportStatus(null, false);
      const current = host.record();
      if (
        this.furtherNeeded &&
        current &&
        current.id === this.bulletinId &&
        recordFingerprint(current) !== this.baseline
      ) {
        this.timer.restart(AUTOSAVE_DELAY_MS);
      }
    }
  }
}
