// The service rotation of this window: the schedules the service read from the shared drive,
// the roster edits made here (replayed over every newer copy so they survive a refresh), the
// drive status managers see, and the loads that keep them fresh.
import {
  cloneSchedules,
  hasLaterNames,
  lookupRoster,
  preferScheduleName,
  readSchedules,
  rosterEditOf,
  rosterToApply,
  writeRosterEdit,
  type BulletinRecord,
  type RosterEdit,
  type RosterStore,
  type RosterValues,
  type RotationSchedule,
} from '../record';

export const DRIVE_REFRESHED_EVENT = 'bulletin-drive-data-refreshed';
/** A refresh this soon after a completed load has nothing new to find (the start-up tick). */
const FRESH_MS = 60_000;

export interface DriveStatus {
  configured?: boolean;
  serviceAccountEmail?: string;
  rotationFileId?: string;
  lastError?: string | null;
  rotation?: {
    fileId?: string;
    name?: string;
    lastSyncedAt?: string | null;
    lastError?: string | null;
    lastErrorDetail?: string;
  };
  birthday?: { lastSyncedAt?: string | null };
}

export interface DriveItem {
  id: string;
  name: string;
  mimeType: string;
  modifiedTime?: string;
}

export interface SyncAnswer {
  state?: DriveStatus;
  schedules?: unknown;
}

export interface RotationRequests {
  status(): Promise<DriveStatus>;
  sync(): Promise<SyncAnswer>;
  /** The `schedules` member of the answer. */
  schedules(): Promise<unknown>;
  browse(folderId: string): Promise<{ items?: DriveItem[]; serviceAccountEmail?: string }>;
  choose(fileIdOrUrl: string): Promise<SyncAnswer>;
}

/** The error code a sync or choice reported inside its state, if any. */
export function driveErrorOf(state: DriveStatus | null | undefined): string | null {
  return state?.rotation?.lastError || state?.lastError || null;
}

export class RotationState implements RosterStore {
  private schedules: RotationSchedule[] = [];
  private loaded = false;
  private readonly edits = new Map<string, RosterEdit>();
  private driveStatus: DriveStatus | null = null;
  private running: Promise<void> | null = null;
  private lastLoadAt = -Infinity;
  private manager = false;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly requests: RotationRequests,
    private readonly now: () => number = Date.now,
    private readonly announce: () => void = () => undefined,
  ) {}

  // ----- what the record rules ask -----

  valuesFor(serviceDate: string): RosterValues | null {
    return this.loaded ? rosterToApply(lookupRoster(this.schedules, serviceDate), serviceDate) : null;
  }

  hasWeekOnOrAfter(serviceDate: string): boolean {
    return this.loaded && lookupRoster(this.schedules, serviceDate) !== null;
  }

  preferName(recordValue: string, rosterValue: string): string | null {
    return preferScheduleName(recordValue, rosterValue);
  }

  rememberEdit(record: BulletinRecord): void {
    const edit = rosterEditOf(record);
    this.edits.set(edit.serviceDate, edit);
    if (this.loaded) writeRosterEdit(this.schedules, edit);
  }

  /** False only when loaded schedules have no names after the date (the roster notice). */
  hasLaterNames(serviceDate: string): boolean {
    return !this.loaded || hasLaterNames(this.schedules, serviceDate);
  }

  isLoaded(): boolean {
    return this.loaded;
  }

  current(): readonly RotationSchedule[] {
    return this.schedules;
  }

  status(): DriveStatus | null {
    return this.driveStatus;
  }

  setManager(manager: boolean): void {
    this.manager = manager;
  }

  // ----- loading -----

  /** Stores fresh schedules (a copy) with every remembered edit written over them. */
  store(raw: unknown): void {
    const list = cloneSchedules(readSchedules(raw));
    for (const edit of this.edits.values()) writeRosterEdit(list, edit);
    this.schedules = list;
    this.loaded = true;
    this.lastLoadAt = this.now();
    this.notify();
  }

  takeStatus(state: DriveStatus | undefined): void {
    if (!state) return;
    this.driveStatus = state;
    this.notify();
  }

  /** The load when the workspace opens; joins one that is running. Failures are silent. */
  load(): Promise<void> {
    if (this.running) return this.running;
    const run = this.fetch().finally(() => {
      if (this.running === run) this.running = null;
    });
    this.running = run;
    return run;
  }

  /** The periodic refresh: skipped right after a load, announced when fresh schedules arrive. */
  async refresh(): Promise<void> {
    if (this.now() - this.lastLoadAt < FRESH_MS) return;
    const before = this.lastLoadAt;
    await this.load();
    if (this.lastLoadAt !== before) this.announce();
  }

  private async fetch(): Promise<void> {
    try {
      let schedules: unknown;
      if (this.manager) {
        const status = await this.requests.status().catch(() => null);
        if (status) this.takeStatus(status);
        if (status?.configured) {
          const answer = await this.requests.sync().catch(() => null);
          if (answer) {
            this.takeStatus(answer.state);
            schedules = answer.schedules;
          }
        }
      }
      this.store(schedules ?? (await this.requests.schedules()));
    } catch {
      // The previous schedules stay; nothing is shown.
    }
  }

  browse(folderId: string): ReturnType<RotationRequests['browse']> {
    return this.requests.browse(folderId);
  }

  /** The drive status again (managers, after a refresh); failures are silent. */
  async refreshStatus(): Promise<void> {
    if (!this.manager) return;
    this.takeStatus(await this.requests.status().catch(() => undefined));
  }

  /** Chooses the rotation spreadsheet; resolves with the error code it reported, or null. */
  async choose(fileIdOrUrl: string): Promise<string | null> {
    const answer = await this.requests.choose(fileIdOrUrl);
    this.takeStatus(answer.state);
    const error = driveErrorOf(answer.state);
    if (error) return error;
    this.store(answer.schedules ?? (await this.requests.schedules()));
    return null;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private notify(): void {
    for (const l of [...this.listeners]) l();
  }
}
