// The workspace's state and everything that changes it, as plain TypeScript: opening the
// coming Sunday, loading and taking up a record with its local draft, the one way a record
// from elsewhere comes in, creating the next bulletin and live updates. Section selection
// (selection.ts), the explicit save and direct writes (saving.ts) and the automatic save
// (autosave.ts) are parts of their own. The screen renders the state and calls these
// operations; tests drive them with a fake clock and service.
import { apiErrorCode, comingSunday, errorMessageOf, isoLocalDate, nextFreeSunday } from '../../api';
import {
  announcementEdits,
  applyRecordDefaults,
  type AnnouncementItem,
  autoSavedFields,
  type BulletinRecord,
  type FieldName,
  listedAnnouncements,
  normaliseRecordOnLoad,
  type RecordStores,
  setField,
  withAnnouncementEdits,
} from '../record';
import { compositionFingerprint } from '../../presentation';
import type { DeckMetadata, ShownDeck } from '../preview';
import { AutoSaver } from './autosave';
import type { Clock } from './clock';
import { DraftStore, type KeyValueStore, mergeDraft } from './drafts';
import { type EventStream, type LiveEvent, LiveUpdates, type Visibility } from './live';
import { Saving } from './saving';
import { SectionSelection } from './selection';
import type { BulletinService } from './service';
import { initialState, type WorkspaceState } from './state';

/** How soon a live change held back by our own write or unsaved edits is looked at again. */
const RECHECK_MS = 1000;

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

export class WorkspaceController {
  private state: WorkspaceState = initialState;
  private readonly listeners = new Set<() => void>();
  private readonly drafts: DraftStore;
  private readonly autosave: AutoSaver;
  private readonly selection: SectionSelection;
  private readonly writes: Saving;
  private live: LiveUpdates | null = null;
  /** The open record's announcements as the service last answered them. */
  private confirmedAnnouncements: AnnouncementItem[] = [];
  private loadGeneration = 0;
  private shownDeck: ShownDeck | null = null;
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
    const access = { state: () => this.state, update: (patch: Partial<WorkspaceState>) => this.update(patch) };
    this.selection = new SectionSelection(access, () => deps.clock.now());
    this.writes = new Saving({
      ...access,
      service: deps.service,
      canManage: () => deps.canManage(),
      normalise: (raw) => this.normalise(raw),
      receive: (record, options) => this.receive(record, options),
      fail: (error) => this.fail(error),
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
          if (apiErrorCode(error) !== 'bulletin_exists') throw error;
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
    const record = this.keepAnnouncementEdits(
      loaded,
      applyRecordDefaults(merged, this.deps.stores?.() ?? {}, new Date(this.deps.clock.now())),
    );
    // Only what differs from the service's record now is sent.
    this.autosave.takeUp(record, dirty, autoSavedFields(loaded));
    const sameBulletin = this.state.record?.id === record.id;
    this.update({
      record,
      announcementList: listedAnnouncements(record.announcements),
      // Another week starts at its cover: a section, slide or deck of the previous week would
      // name something this one may not have.
      ...(sameBulletin
        ? {}
        : {
            selectedSection: 'cover',
            previewSection: 'cover',
            stepIndex: 0,
            currentSlide: 1,
            slideRequest: null,
            deckMetadata: null,
            scrollRequest: this.state.scrollRequest + 1,
          }),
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
    const next = setField(record, name, value, this.deps.stores?.() ?? {});
    this.changeRecord(next);
    this.persistDroppedSlides(record, next);
  }

  /**
   * A change that made a section's replacement slides or slide text edits stale drops them;
   * the automatic save never sends those two fields, so the drop is written here, or the old
   * slides would come back with the next reload.
   */
  private persistDroppedSlides(before: BulletinRecord, after: BulletinRecord): void {
    const droppedKey = Object.keys(before.sectionPptxOverrides).some((key) => !(key in after.sectionPptxOverrides));
    const droppedText = after.slideTextOverrides.length < before.slideTextOverrides.length;
    if (!this.deps.canManage() || (!droppedKey && !droppedText)) return;
    const { sectionPptxOverrides, slideTextOverrides } = after;
    this.patch({ sectionPptxOverrides, slideTextOverrides })
      .then((answer) => this.acceptRecord(answer))
      .catch(() => undefined); // like any failed direct write, the drop stays in memory until a reload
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
   * Normalises the open record again after fresh rotation data arrived: roster fields follow
   * the schedules, and replacement slides this makes stale are dropped (and that written).
   */
  renormalise(): void {
    const record = this.state.record;
    if (!record) return;
    const next = this.normalise(record);
    if (JSON.stringify(next) === JSON.stringify(record)) return;
    this.changeRecord(next);
    this.persistDroppedSlides(record, next);
  }

  /** Reads the open record again from the service; when that fails, re-normalises it. */
  async reloadOpen(): Promise<void> {
    const id = this.state.record?.id;
    if (!id) return;
    try {
      this.acceptRecord(await this.deps.service.read(id));
    } catch {
      this.renormalise();
    }
  }

  /** An in-memory change ahead of a write of its own; kept in the draft like any edit. */
  updateRecord(next: BulletinRecord): void {
    if (this.state.record && next.id === this.state.record.id) this.changeRecord(next);
  }

  // ----- records from elsewhere -----

  /**
   * A record the service answered for a write of another part (section slides, the stepper,
   * invitations) becomes the open record; a record of another bulletin is ignored.
   */
  acceptRecord(raw: unknown): BulletinRecord {
    const incoming = this.normalise(raw);
    if (this.state.record && incoming.id === this.state.record.id) this.receive(incoming);
    return this.state.record ?? incoming;
  }

  /**
   * The one way a record from elsewhere (a write's answer, a live update, another window)
   * becomes the open record. Unsaved local edits stay on top of it and are saved again;
   * without them the record is what the service has. `confirmed`: the answer to this window's
   * own explicit save, which the service has confirmed as it stands.
   */
  private receive(incoming: BulletinRecord, { confirmed = false }: { confirmed?: boolean } = {}): void {
    const draft = this.drafts.read(incoming.id);
    const dirty = draft?.dirty === true;
    if (!dirty || confirmed) this.autosave.confirm(incoming);
    // Edits the answer does not hold yet (typed while it was on its way, or still waiting for
    // the automatic save) go out with the next automatic save; announcement texts wait for "Save".
    const record = this.keepAnnouncementEdits(incoming, dirty ? mergeDraft(incoming, draft).record : incoming);
    this.update({ record, announcementList: listedAnnouncements(record.announcements) });
    if (record !== incoming) this.autosave.changed(record);
  }

  /**
   * Puts announcement texts typed but not saved yet back over a record that came in, and
   * forgets those the service now has.
   */
  private keepAnnouncementEdits(incoming: BulletinRecord, record: BulletinRecord): BulletinRecord {
    this.confirmedAnnouncements = incoming.announcements;
    const pending = this.drafts.read(incoming.id)?.announcementEdits ?? {};
    if (Object.keys(pending).length === 0) return record;
    const announcements = withAnnouncementEdits(record.announcements, pending);
    const stillPending = announcementEdits(listedAnnouncements(announcements), incoming.announcements);
    this.drafts.writeAnnouncementEdits(incoming.id, stillPending);
    return Object.keys(stillPending).length === 0 ? record : { ...record, announcements };
  }

  /** The announcement list changed in memory; texts the service lacks are kept in the draft. */
  setAnnouncements(items: readonly AnnouncementItem[]): void {
    this.update({ announcementList: [...items] });
    const id = this.state.record?.id;
    if (id) this.drafts.writeAnnouncementEdits(id, announcementEdits(items, this.confirmedAnnouncements));
  }

  showError(text: string | null): void {
    this.update({ errorLine: text });
  }

  /** Another window saved a section's slides: take its replacement map and show the section. */
  sectionSlidesSaved(message: SectionSlidesSaved): void {
    const record = this.state.record;
    if (!record || message.bulletinId !== record.id) return;
    this.receive(
      this.normalise({ ...record, sectionPptxOverrides: message.sectionPptxOverrides, updatedAt: message.updatedAt }),
    );
    this.update({ successLine: 'bulletin.editSlidesSaved', busySection: null });
    this.selectSection(message.sectionId);
  }

  // ----- writes other than the automatic save (saving.ts) -----

  /** A direct PATCH of the open record; the caller accepts the answer. */
  patch(fields: Partial<BulletinRecord>): Promise<unknown> {
    return this.writes.patch(fields).then((answer) => {
      this.autosave.confirmWritten(this.normalise(answer), Object.keys(fields));
      return answer;
    });
  }

  putAnnouncements(
    items: readonly Pick<AnnouncementItem, 'id' | 'sortOrder' | 'category' | 'title' | 'body'>[],
  ): Promise<unknown> {
    return this.writes.putAnnouncements(items);
  }

  /** Marks a direct write (e.g. a slide upload) so automatic saves wait for it. */
  runWrite<T>(busySection: string | null, write: () => Promise<T>): Promise<T> {
    return this.writes.runWrite(busySection, write);
  }

  explicitSave(fields: Partial<BulletinRecord>, withAnnouncements: boolean): Promise<void> {
    return this.writes.explicitSave(fields, withAnnouncements);
  }

  // ----- creation -----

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

  /**
   * A stored file behind the deck changed without a change of the composing fields (an uploaded
   * attachment, new lyrics): after `delayMs` the preview builds again and lands on the selected
   * section.
   */
  refreshPreview(delayMs = 0): void {
    this.deps.clock.setTimeout(() => {
      if (this.disposed) return;
      this.update({ previewRefresh: this.state.previewRefresh + 1, scrollRequest: this.state.scrollRequest + 1 });
    }, delayMs);
  }

  /** The worship playlist changed here: whatever shows it reads it again. */
  playlistChanged(): void {
    this.update({ playlistRefresh: this.state.playlistRefresh + 1 });
  }

  /**
   * A change of the open bulletin elsewhere. `recheck` is set when it is looked at again after our
   * own write or unsaved edits held it back: the stamp then says nothing, the content decides.
   */
  async handleEvent(event: LiveEvent, recheck = false): Promise<void> {
    const record = this.state.record;
    if (!record || event.bulletinId !== record.id) return;
    if (event.type === 'playlist_updated') {
      this.update({ playlistRefresh: this.state.playlistRefresh + 1 });
      return;
    }
    if (this.state.saving || this.state.writing || this.autosave.saving) {
      // A read now would race our own write.
      this.recheckLater(event);
      return;
    }
    if (this.drafts.isDirty(record.id)) {
      // Our edits win and are saved over the newer version; what else changed comes in after.
      this.update({ record: { ...record, updatedAt: event.updatedAt } });
      this.recheckLater(event);
      return;
    }
    if (!recheck && event.updatedAt === record.updatedAt) return;
    const generation = this.loadGeneration;
    try {
      const incoming = this.normalise(await this.deps.service.read(record.id));
      const current = this.state.record;
      if (generation !== this.loadGeneration || !current || current.id !== incoming.id) return;
      // Our own writes move the stamp on without bringing in what others changed meanwhile.
      if (JSON.stringify(current) === JSON.stringify(incoming)) return;
      this.receive(incoming);
    } catch {
      // The next event or poll tries again.
    }
  }

  private recheckTimer: unknown = null;

  private recheckLater(event: LiveEvent): void {
    if (this.recheckTimer !== null) return;
    this.recheckTimer = this.deps.clock.setTimeout(() => {
      this.recheckTimer = null;
      if (!this.disposed) void this.handleEvent(event, true);
    }, RECHECK_MS);
  }

  // ----- section selection -----

  resolveSection(id: string): string {
    return this.selection.resolve(id);
  }

  /** An explicit choice of a section (list, editor links). */
  selectSection(id: string): void {
    this.selection.select(id);
  }

  /** The preview scrolled another section into view. */
  previewScrolledTo(id: string): void {
    this.selection.previewScrolledTo(id);
  }

  /** A link inside the preview asks for a section. */
  previewNavigate(id: string): void {
    this.selection.previewNavigate(id);
  }

  /** Back from the video service's sign-in: remember the outcome and show the worship section. */
  worshipSignInReturned(outcome: string, reason: string | null): void {
    this.update({ worshipSignInReturn: { outcome, reason } });
    this.selectSection('worship');
  }

  setCurrentSlide(slide: number): void {
    if (slide !== this.state.currentSlide) this.update({ currentSlide: slide });
  }

  /** Asks the preview to show a slide of the deck (and the stepper to follow its section). */
  requestSlide(slide: number): void {
    this.update({ slideRequest: { slide, counter: (this.state.slideRequest?.counter ?? 0) + 1 } });
  }

  /** A download failed: its text in the error line, and no older success beside it. */
  downloadFailed(text: string): void {
    this.update({ errorLine: text, successLine: null, savedDownload: null });
  }

  /** A download was saved (the host reports the path) or handed to the browser. */
  downloadSaved(text: string, path: string | null): void {
    this.update({ successLine: text, savedDownload: path ? { line: text, path } : null });
  }

  setDeckMetadata(deckMetadata: DeckMetadata): void {
    this.update({ deckMetadata });
  }

  /** The preview shows this deck (kept out of the rendered state: nothing draws its bytes). */
  setShownDeck(deck: ShownDeck): void {
    this.shownDeck = deck;
  }

  /** The preview's deck when it was built from this record's composing fields, else null. */
  shownDeckFor(record: BulletinRecord): Uint8Array | null {
    const deck = this.shownDeck;
    return deck && deck.fingerprint === compositionFingerprint(record) ? deck.bytes : null;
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
