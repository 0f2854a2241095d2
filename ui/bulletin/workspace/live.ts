// Live updates of the open bulletin: the service's event stream, and version polling once the
// stream is unavailable or fails. Both produce the same events for the workspace.
import type { Clock } from './clock';
import type { VersionAnswer } from './service';

export const POLL_INTERVAL_MS = 4000;

export interface LiveEvent {
  type: 'updated' | 'playlist_updated';
  bulletinId: string;
  updatedAt: string;
}

/** The part of an EventSource the workspace uses. */
export interface EventStream {
  addEventListener(type: string, listener: (event: { data?: unknown }) => void): void;
  close(): void;
}

export interface Visibility {
  hidden(): boolean;
  /** Calls back whenever the document becomes visible; returns the unsubscribe. */
  onVisible(listener: () => void): () => void;
}

export interface LiveHost {
  clock: Clock;
  visibility: Visibility;
  /** A valid access token (renewed if needed), or null: then nothing is listened to. */
  accessToken(): Promise<string | null>;
  openStream(bulletinId: string, accessToken: string): EventStream;
  version(bulletinId: string): Promise<VersionAnswer>;
  onEvent(event: LiveEvent): void;
}

export function parseLiveEvent(data: unknown, bulletinId: string): LiveEvent | null {
  if (typeof data !== 'string') return null;
  try {
    const value = JSON.parse(data) as Partial<LiveEvent>;
    if ((value.type !== 'updated' && value.type !== 'playlist_updated') || value.bulletinId !== bulletinId) return null;
    return { type: value.type, bulletinId, updatedAt: typeof value.updatedAt === 'string' ? value.updatedAt : '' };
  } catch {
    return null;
  }
}

export class LiveUpdates {
  private stream: EventStream | null = null;
  private stopped = false;
  private polling = false;
  private polled = false;
  private pollRunning = false;
  private pollTimer: unknown = null;
  private unsubscribeVisible: (() => void) | null = null;
  private lastUpdatedAt = '';
  private lastPlaylistVersion = '';

  constructor(
    private readonly host: LiveHost,
    private readonly bulletinId: string,
  ) {}

  async start(): Promise<void> {
    const token = await this.host.accessToken();
    if (!token || this.stopped) return;
    let stream: EventStream;
    try {
      stream = this.host.openStream(this.bulletinId, token);
    } catch {
      this.startPolling();
      return;
    }
    this.stream = stream;
    stream.addEventListener('bulletin', (event) => {
      const parsed = parseLiveEvent(event.data, this.bulletinId);
      if (parsed && !this.stopped) this.host.onEvent(parsed);
    });
    // The stream only carries what happens after it opened: a change made between the workspace's
    // read and this moment (or while the stream reconnected) is caught up with one version check.
    stream.addEventListener('open', () => {
      if (!this.stopped) void this.catchUp();
    });
    stream.addEventListener('error', (event) => {
      if (this.stopped) return;
      if (typeof event.data === 'string' && event.data.includes('realtime_unavailable')) {
        stream.close();
        this.stream = null;
      }
      // The stream may reconnect by itself; polling runs alongside so nothing is missed.
      this.startPolling();
    });
  }

  stop(): void {
    this.stopped = true;
    this.stream?.close();
    this.stream = null;
    if (this.pollTimer !== null) this.host.clock.clearTimeout(this.pollTimer);
    this.pollTimer = null;
    this.unsubscribeVisible?.();
    this.unsubscribeVisible = null;
  }

  get isPolling(): boolean {
    return this.polling;
  }

  private startPolling(): void {
    if (this.polling || this.stopped) return;
    this.polling = true;
    this.unsubscribeVisible = this.host.visibility.onVisible(() => void this.poll());
    void this.poll();
  }

  private schedule(): void {
    if (this.stopped) return;
    if (this.pollTimer !== null) this.host.clock.clearTimeout(this.pollTimer);
    this.pollTimer = this.host.clock.setTimeout(() => {
      this.pollTimer = null;
      void this.poll();
    }, POLL_INTERVAL_MS);
  }

  private async poll(): Promise<void> {
    if (this.stopped || this.pollRunning) return;
    if (this.host.visibility.hidden()) {
      this.schedule();
      return;
    }
    this.pollRunning = true;
    try {
      const answer = await this.host.version(this.bulletinId);
      if (!this.stopped) this.take(answer);
    } catch {
      // A failed poll is ignored; the next one tries again.
    } finally {
      this.pollRunning = false;
      this.schedule();
    }
  }

  private async catchUp(): Promise<void> {
    try {
      const { updatedAt } = await this.host.version(this.bulletinId);
      // The workspace ignores an update stamp it already holds.
      if (!this.stopped && typeof updatedAt === 'string' && updatedAt)
        this.host.onEvent({ type: 'updated', bulletinId: this.bulletinId, updatedAt });
    } catch {
      // Events and, after an error, polling carry on without it.
    }
  }

  private take(answer: VersionAnswer): void {
    const updatedAt = typeof answer.updatedAt === 'string' ? answer.updatedAt : '';
    const playlistVersion =
      answer.playlistVersion === undefined || answer.playlistVersion === null ? '' : String(answer.playlistVersion);
    if (!this.polled) {
      this.polled = true;
    } else {
      if (updatedAt && updatedAt !== this.lastUpdatedAt) {
        this.host.onEvent({ type: 'updated', bulletinId: this.bulletinId, updatedAt });
      }
      if (playlistVersion !== this.lastPlaylistVersion) {
        const at = updatedAt || new Date(this.host.clock.now()).toISOString();
        this.host.onEvent({ type: 'playlist_updated', bulletinId: this.bulletinId, updatedAt: at });
      }
    }
    this.lastUpdatedAt = updatedAt;
    this.lastPlaylistVersion = playlistVersion;
  }
}
