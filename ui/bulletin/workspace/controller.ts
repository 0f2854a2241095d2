// The workspace's state and everything that changes it, as plain TypeScript: opening the
// coming Sunday, loading and taking up a record with its local draft, the automatic and the
// explicit save, creating the next bulletin, live updates and section selection. The screen
// renders the state and calls these operations; tests drive them with a fake clock and service.
import { comingSunday, errorMessageOf, isoLocalDate, nextFreeSunday } from '../../api';
import {
  applyRecordDefaults,
  AUTO_SAVED_FIELDS,
  type AnnouncementItem,
  autoSavedFields,
  changedFields,
  type BulletinRecord,
  effectiveHiddenSections,
  type FieldName,
  flatSectionTree,
  isThemeCategory,
  normaliseRecordOnLoad,
  type RecordStores,
  sectionStep,
  setField,
  stepIndex,
} from '../record';
import { AutoSaver } from './autosave';
import type { Clock } from './clock';
import { DraftStore, type KeyValueStore, type LocalDraft } from './drafts';
import { type EventStream, type LiveEvent, LiveUpdates, type Visibility } from './live';
import type { AnnouncementWrite, BulletinListItem, BulletinService } from './service';

export const SELECTION_GUARD_MS = 600;

export interface WorkspaceState {
  list: BulletinListItem[];
  selectedId: string | null;
  record: BulletinRecord | null;
  /** The listed announcements (not theme items), which the announcement editor edits. */
  announcementList: AnnouncementItem[];
  loading: boolean;
  saving: boolean;
  autoSaving: boolean;
  /** A slide upload or another direct write of the workspace runs. */
  writing: boolean;
  busySection: string | null;
  errorLine: string | null;
  /** A message key, shown until another operation replaces it. */
  successLine: string | null;
  selectedSection: string;
  previewSection: string;
  stepIndex: number;
  currentSlide: number;
  /** Increased whenever the preview should scroll to the preview section. */
  scrollRequest: number;
  playlistRefresh: number;
  /** The outcome of a return from the video service's sign-in, kept for the worship step. */
  worshipSignInReturn: { outcome: string; reason: string | null } | null;
}

export interface SectionSlidesSaved {
  bulletinId: string;
  sectionId: string;
  sectionPptxOverrides: Record<string, string>;
  updatedAt?: string;
}

export interface WorkspaceDeps {
  service: BulletinService;
  clock: Clock;
  storage: KeyValueStore;
  visibility: Visibility;
  canManage(): boolean;
  accessToken(): Promise<string | null>;
  openStream(bulletinId: string, accessToken: string): EventStream;
  stores?(): RecordStores;
}

const initialState: WorkspaceState = {
  list: [],
  selectedId: null,
  record: null,
  announcementList: [],
  loading: true,
  saving: false,
  autoSaving: false,
  writing: false,
  busySection: null,
  errorLine: null,
  successLine: null,
  selectedSection: 'cover',
  previewSection: 'cover',
  stepIndex: 0,
  currentSlide: 1,
  scrollRequest: 0,
  playlistRefresh: 0,
  worshipSignInReturn: null,
};

export function announcementEntries(items: readonly AnnouncementItem[]): AnnouncementItem[] {
  return items
    .filter((item) => !isThemeCategory(item.category))
    .map((item) => ({ ...item, category: item.category || 'general' }));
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

export class WorkspaceController {
  private state: WorkspaceState = initialState;
  private readonly listeners = new Set<() => void>();
  private readonly drafts: DraftStore;
  private readonly autosave: AutoSaver;
  private live: LiveUpdates | null = null;
  private loadGeneration = 0;
  private guardUntil = 0;
  private previewBeforeSelection: string | null = null;
  private disposed = false;

  constructor(private readonly deps: WorkspaceDeps) {
    this.drafts = new DraftStore(deps.storage, () => deps.clock.now());
    this.autosave = new AutoSaver({
      clock: deps.clock,
      drafts: this.drafts,
      service: deps.service,
      canManage: () => deps.canManage(),
      record: () => this.state.record,
      otherWriteInProgress: () => this.state.saving || this.state.writing,
      applyAnswer: (fields, updatedAt) => {
        const record = this.state.record;
        if (!record) return;
        // A moved service date shows in the week selector at once.
        const list = this.state.list.map((b) =>
          b.id === record.id && fields.serviceDate ? { ...b, serviceDate: fields.serviceDate, updatedAt } : b,
        );
        this.update({ list });
        this.changeRecord({ ...record, ...fields, updatedAt });
      },
      reportStatus: (busySection, running) => this.update({ busySection, autoSaving: running }),
      dateTaken: (confirmedDate) => {
        const record = this.state.record;
        if (record) this.changeRecord({ ...record, serviceDate: confirmedDate });
        this.update({ errorLine: 'bulletin_exists' });
      },
      normalise: (raw) => this.normalise(raw),
    });
  }

  // ----- observable state -----

  getState = (): WorkspaceState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(patch: Partial<WorkspaceState>): void {
    if (this.disposed) return;
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private normalise(raw: unknown): BulletinRecord {
    return normaliseRecordOnLoad(raw, this.deps.stores?.() ?? {}, new Date(this.deps.clock.now()));
  }

  private fail(error: unknown): void {
    this.update({ errorLine: errorMessageOf(error) });
  }

  // ----- opening and loading -----

  /** Opens the workspace: the bulletin named in the address, else the coming Sunday's. */
  async open(addressId?: string | null): Promise<void> {
    this.update({ loading: true, errorLine: null });
    this.drafts.readAll();
    try {
      let list = await this.deps.service.list();
      const target = isoLocalDate(comingSunday(new Date(this.deps.clock.now())));
      let item = list.find((b) => b.serviceDate === target);
      if (!item && this.deps.canManage()) {
        try {
          const created = this.normalise(await this.deps.service.create(target));
          list = await this.deps.service.list();
          item =
            list.find((b) => b.serviceDate === target) ??
            (created.id ? { id: created.id, serviceDate: target } : undefined);
        } catch (error) {
          if (errorMessageOf(error) !== 'bulletin_exists') throw error;
          // Someone else created it a moment ago: take theirs.
          list = await this.deps.service.list();
          item = list.find((b) => b.serviceDate === target);
        }
      }
      const chosen = (addressId && list.find((b) => b.id === addressId)) || item || list[0];
      this.update({ list });
      await this.selectBulletin(chosen?.id ?? null);
    } catch (error) {
      this.fail(error);
    } finally {
      this.update({ loading: false });
    }
  }

  /** Makes another bulletin the open one and loads it. */
  async selectBulletin(id: string | null): Promise<void> {
    if (id === this.state.selectedId && this.state.record) return;
    this.stopLive();
    this.autosave.close();
    const generation = ++this.loadGeneration;
    this.update({ selectedId: id, errorLine: null, busySection: null });
    if (!id) {
      this.update({ record: null, announcementList: [] });
      return;
    }
    try {
      const record = this.normalise(await this.deps.service.read(id));
      if (generation !== this.loadGeneration || this.disposed) return;
      this.takeUp(record);
      this.startLive(id);
    } catch (error) {
      if (generation === this.loadGeneration) this.fail(error);
    }
  }

  /** A record with a new id becomes the open one, merged with its local draft. */
  private takeUp(loaded: BulletinRecord): void {
    const draft = this.drafts.read(loaded.id);
    const { record: merged, dirty } = mergeDraft(loaded, draft);
    const record = applyRecordDefaults(merged, this.deps.stores?.() ?? {}, new Date(this.deps.clock.now()));
    // Only what differs from the service's record now is sent.
    this.autosave.takeUp(record, dirty, autoSavedFields(loaded));
    this.update({
      record,
      announcementList: announcementEntries(record.announcements),
      selectedSection: this.state.record?.id === record.id ? this.state.selectedSection : 'cover',
    });
    // A dirty draft is sent again: the service has not seen these edits yet.
    this.autosave.changed(record);
  }

  // ----- editing -----

  private changeRecord(record: BulletinRecord): void {
    this.update({ record });
    this.autosave.changed(record);
  }

  /** The one way editors change the open record. */
  setField<K extends FieldName>(name: K, value: BulletinRecord[K]): void {
    const record = this.state.record;
    if (!record) return;
    this.changeRecord(setField(record, name, value, this.deps.stores?.() ?? {}));
  }

  /** Opens the bulletin of that date when the list has one other than the open one. */
  openRecordForDate(date: string): boolean {
    const other = this.state.list.find((b) => b.serviceDate === date && b.id !== this.state.selectedId);
    if (other) void this.selectBulletin(other.id);
    return other !== undefined;
  }

  /** Opens the bulletin of that date if there is one, else moves the open one to it. */
  chooseServiceDate(date: string): void {
    if (!this.openRecordForDate(date)) this.setField('serviceDate', date);
  }

  /**
   * A record returned by another write (section slides, the stepper, invitations) replaces the
   * open one. Unsaved local edits stay on top of it.
   */
  replaceRecord(raw: unknown, successKey: string | null = null): void {
    const incoming = this.normalise(raw);
    const current = this.state.record;
    if (!current || incoming.id !== current.id) return;
    this.applyRemote(incoming);
    if (successKey) this.update({ successLine: successKey });
  }

  private applyRemote(incoming: BulletinRecord): void {
    const draft = this.drafts.read(incoming.id);
    if (draft?.dirty) {
      const { record } = mergeDraft(incoming, draft);
      this.update({ record, announcementList: announcementEntries(record.announcements) });
      this.autosave.changed(record);
      return;
    }
    this.autosave.confirm(incoming);
    this.update({ record: incoming, announcementList: announcementEntries(incoming.announcements) });
  }

  /** An in-memory change ahead of a write of its own; kept in the draft like any edit. */
  updateRecord(next: BulletinRecord): void {
    if (this.state.record && next.id === this.state.record.id) this.changeRecord(next);
  }

  /** A record answered by a write of another part becomes the open record. */
  acceptRecord(raw: unknown): BulletinRecord {
    const incoming = this.normalise(raw);
    if (this.state.record && incoming.id === this.state.record.id) this.applyRemote(incoming);
    return this.state.record ?? incoming;
  }

  setAnnouncements(items: readonly AnnouncementItem[]): void {
    this.update({ announcementList: [...items] });
  }

  /** A direct PATCH of the open record; the caller accepts the answer. */
  patch(fields: Partial<BulletinRecord>): Promise<unknown> {
    const id = this.state.record?.id;
    if (!id) return Promise.reject(new Error('not_found'));
    return this.runWrite(null, () => this.deps.service.patch(id, fields));
  }

  putAnnouncements(
    items: readonly Pick<AnnouncementItem, 'id' | 'sortOrder' | 'category' | 'title' | 'body'>[],
  ): Promise<unknown> {
    const id = this.state.record?.id;
    if (!id) return Promise.reject(new Error('not_found'));
    return this.runWrite(null, () => this.deps.service.putAnnouncements(id, [...items]));
  }

  showError(text: string | null): void {
    this.update({ errorLine: text });
  }

  /** Another window saved a section's slides: take its replacement map and show the section. */
  sectionSlidesSaved(message: SectionSlidesSaved): void {
    const record = this.state.record;
    if (!record || message.bulletinId !== record.id) return;
    this.applyRemote(
      this.normalise({ ...record, sectionPptxOverrides: message.sectionPptxOverrides, updatedAt: message.updatedAt }),
    );
    this.update({ successLine: 'bulletin.editSlidesSaved', busySection: null });
    this.selectSection(message.sectionId);
  }

  /** Marks a direct write (e.g. a slide upload) so automatic saves wait for it. */
  async runWrite<T>(busySection: string | null, write: () => Promise<T>): Promise<T> {
    this.update({ writing: true, busySection, errorLine: null });
    try {
      return await write();
    } finally {
      this.update({ writing: false, busySection: null });
    }
  }

  // ----- explicit save and creation -----

  async explicitSave(fields: Partial<BulletinRecord>, withAnnouncements: boolean): Promise<void> {
    const record = this.state.record;
    const announcements = withAnnouncements ? this.state.announcementList : null;
    if (!record || !this.deps.canManage()) return;
    this.update({ saving: true, errorLine: null });
    try {
      const hidden = effectiveHiddenSections(record);
      let answer = await this.deps.service.patch(record.id, {
        ...fields,
        hiddenSections: hidden,
        skipTestimonyWeek: hidden.includes('testimony_week'),
        skipDepartmentReports: hidden.includes('department_reports'),
      });
      if (announcements) {
        const items: AnnouncementWrite[] = announcements
          .filter((a) => !isThemeCategory(a.category) && (a.title.trim() !== '' || a.body.trim() !== ''))
          .map((a) => ({ category: a.category || 'general', title: a.title, body: a.body }));
        answer = await this.deps.service.putAnnouncements(record.id, items);
      }
      const saved = this.normalise(answer);
      // Edits the answer does not hold yet (typed while it was on its way, or still waiting for
      // the automatic save) stay on top of it and go out with the next automatic save.
      const draft = this.drafts.read(saved.id);
      this.autosave.confirm(saved);
      const kept = draft?.dirty ? mergeDraft(saved, draft).record : saved;
      this.update({ record: kept, announcementList: announcementEntries(saved.announcements) });
      if (kept !== saved) this.autosave.changed(kept);
      this.update({ list: await this.deps.service.list(), successLine: 'bulletin.saved' });
    } catch (error) {
      this.fail(error);
    } finally {
      this.update({ saving: false });
    }
  }

  /** Creates the first Sunday from the coming one on that has no bulletin yet, and opens it. */
  async createNext(): Promise<void> {
    if (!this.deps.canManage() || this.state.saving) return;
    this.update({ errorLine: null });
    try {
      const date = nextFreeSunday(
        this.state.list.map((b) => b.serviceDate),
        new Date(this.deps.clock.now()),
      );
      const created = this.normalise(await this.deps.service.create(date));
      this.update({ list: await this.deps.service.list() });
      await this.selectBulletin(created.id);
      this.update({ stepIndex: 0, successLine: 'bulletin.created' });
    } catch (error) {
      this.fail(error);
    }
  }

  // ----- live updates -----

  private startLive(id: string): void {
    if (this.disposed) return;
    const live = new LiveUpdates(
      {
        clock: this.deps.clock,
        visibility: this.deps.visibility,
        accessToken: () => this.deps.accessToken(),
        openStream: (bulletinId, token) => this.deps.openStream(bulletinId, token),
        version: (bulletinId) => this.deps.service.version(bulletinId),
        onEvent: (event) => void this.handleEvent(event),
      },
      id,
    );
    this.live = live;
    void live.start();
  }

  private stopLive(): void {
    this.live?.stop();
    this.live = null;
  }

  get isPolling(): boolean {
    return this.live?.isPolling ?? false;
  }

  async handleEvent(event: LiveEvent): Promise<void> {
    const record = this.state.record;
    if (!record || event.bulletinId !== record.id) return;
    if (event.type === 'playlist_updated') {
      this.update({ playlistRefresh: this.state.playlistRefresh + 1 });
      return;
    }
    if (this.state.saving || this.state.writing || this.autosave.saving) return;
    if (this.drafts.isDirty(record.id)) {
      // Our edits win and are saved over the newer version.
      this.update({ record: { ...record, updatedAt: event.updatedAt } });
      return;
    }
    if (event.updatedAt === record.updatedAt) return;
    const generation = this.loadGeneration;
    try {
      const incoming = this.normalise(await this.deps.service.read(record.id));
      const current = this.state.record;
      if (generation !== this.loadGeneration || !current || current.id !== incoming.id) return;
      if (current.updatedAt === incoming.updatedAt) return;
      this.applyRemote(incoming);
    } catch {
      // The next event or poll tries again.
    }
  }

  // ----- section selection -----

  /** Resolves a section to one the record's tree shows; `baptism` is shown as its family. */
  resolveSection(id: string): string {
    const record = this.state.record;
    if (!record) return 'cover';
    const flat = flatSectionTree(record);
    const wanted = id === 'baptism' ? 'activities' : id;
    const entry = flat.find((e) => e.id === wanted && !e.groupOnly);
    return entry ? entry.id : 'cover';
  }

  private showSection(id: string, scroll: boolean): void {
    const step = sectionStep(id);
    this.update({
      selectedSection: id,
      previewSection: id,
      ...(step ? { stepIndex: stepIndex(step) } : {}),
      ...(scroll ? { scrollRequest: this.state.scrollRequest + 1 } : {}),
    });
  }

  /** An explicit choice of a section (list, editor links). */
  selectSection(id: string): void {
    this.previewBeforeSelection = this.state.previewSection;
    this.guardUntil = this.deps.clock.now() + SELECTION_GUARD_MS;
    this.showSection(this.resolveSection(id), true);
  }

  /** The preview scrolled another section into view. */
  previewScrolledTo(id: string): void {
    if (this.deps.clock.now() < this.guardUntil && id === this.previewBeforeSelection) return;
    if (id === this.state.selectedSection) return;
    this.showSection(this.resolveSection(id), false);
  }

  /** A link inside the preview asks for a section. */
  previewNavigate(id: string): void {
    this.guardUntil = 0;
    this.selectSection(id);
    this.guardUntil = 0;
  }

  /** Back from the video service's sign-in: remember the outcome and show the worship section. */
  worshipSignInReturned(outcome: string, reason: string | null): void {
    this.update({ worshipSignInReturn: { outcome, reason } });
    this.selectSection('worship');
  }

  setCurrentSlide(slide: number): void {
    this.update({ currentSlide: slide });
  }

  setSuccess(key: string | null): void {
    this.update({ successLine: key });
  }

  dispose(): void {
    this.loadGeneration++;
    this.stopLive();
    this.autosave.close();
    this.disposed = true;
    this.listeners.clear();
  }
}
