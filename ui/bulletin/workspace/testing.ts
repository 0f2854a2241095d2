// Test doubles for the workspace: a clock whose timers run on command and an in-memory
// bulletin service that can be slowed down or made to fail, and that answers as the service
// does.
import { ApiError } from '../../api';
import type { AnnouncementItem, AnnouncementWrite } from '../record';
import { replaceAnnouncements } from '../record/testing';
import type { Clock } from './clock';
import type { KeyValueStore } from './drafts';
import type { EventStream, Visibility } from './live';
import type { BulletinListItem, BulletinService, VersionAnswer } from './service';

export class FakeClock implements Clock {
  private timers: { at: number; fn: () => void; id: number }[] = [];
  private nextId = 1;
  constructor(public time: number) {}

  now = () => this.time;

  setTimeout = (fn: () => void, ms: number) => {
    const id = this.nextId++;
    this.timers.push({ at: this.time + ms, fn, id });
    return id;
  };

  clearTimeout = (handle: unknown) => {
    this.timers = this.timers.filter((t) => t.id !== handle);
  };

  /** Moves time on, running due timers in order and letting promises settle in between. */
  async advance(ms: number): Promise<void> {
    const end = this.time + ms;
    await settle();
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.timers = this.timers.filter((t) => t !== due);
      this.time = due.at;
      due.fn();
      await settle();
    }
    this.time = end;
    await settle();
  }
}

export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}

export function memoryStore(): KeyValueStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    get: (key) => data.get(key) ?? null,
    set: (key, value) => void data.set(key, value),
    remove: (key) => void data.delete(key),
    keys: () => [...data.keys()],
  };
}

export interface Call {
  method: string;
  id?: string;
  body?: unknown;
}

type Raw = Record<string, unknown> & { id: string; serviceDate: string; updatedAt: string };

/** Holds records like the service does; `gate` lets a test hold answers back. */
export class FakeService implements BulletinService {
  records = new Map<string, Raw>();
  calls: Call[] = [];
  failPatch = false;
  playlistVersion = 0;
  private seq = 0;
  private held: (() => void)[] = [];
  holdPatches = false;

  constructor(private readonly clock: FakeClock) {}

  add(serviceDate: string, fields: Record<string, unknown> = {}): Raw {
    const id = `b${++this.seq}`;
    const record: Raw = { id, serviceDate, updatedAt: this.stamp(), ...fields };
    this.records.set(id, record);
    return record;
  }

  private stamp(): string {
    return new Date(this.clock.now() + this.seq++).toISOString();
  }

  releasePatches(): void {
    const held = this.held;
    this.held = [];
    for (const release of held) release();
  }

  async list(): Promise<BulletinListItem[]> {
    this.calls.push({ method: 'list' });
    return [...this.records.values()].map((r) => ({ id: r.id, serviceDate: r.serviceDate, updatedAt: r.updatedAt }));
  }

  async read(id: string): Promise<unknown> {
    this.calls.push({ method: 'read', id });
    const record = this.records.get(id);
    if (!record) throw new ApiError('not_found', 404);
    return structuredClone(record);
  }

  async create(serviceDate: string): Promise<unknown> {
    this.calls.push({ method: 'create', body: serviceDate });
    if ([...this.records.values()].some((r) => r.serviceDate === serviceDate))
      throw new ApiError('bulletin_exists', 409);
    return structuredClone(this.add(serviceDate));
  }

  async patch(id: string, body: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ method: 'patch', id, body: structuredClone(body) });
    if (this.holdPatches) await new Promise<void>((resolve) => this.held.push(resolve));
    if (this.failPatch) throw new ApiError('network_error');
    const record = this.records.get(id)!;
    Object.assign(record, structuredClone(body), { updatedAt: this.stamp() });
    return structuredClone(record);
  }

  async putAnnouncements(id: string, announcements: AnnouncementWrite[]): Promise<unknown> {
    this.calls.push({ method: 'announcements', id, body: announcements });
    const record = this.records.get(id)!;
    const existing = (record.announcements ?? []) as AnnouncementItem[];
    Object.assign(record, {
      announcements: replaceAnnouncements(existing, announcements, () => `new-${this.seq++}`),
      updatedAt: this.stamp(),
    });
    return structuredClone(record);
  }

  async version(id: string): Promise<VersionAnswer> {
    this.calls.push({ method: 'version', id });
    return { updatedAt: this.records.get(id)?.updatedAt, playlistVersion: this.playlistVersion };
  }

  count(method: string): number {
    return this.calls.filter((c) => c.method === method).length;
  }
}

export class FakeStream implements EventStream {
  listeners = new Map<string, ((event: { data?: unknown }) => void)[]>();
  closed = false;
  addEventListener(type: string, listener: (event: { data?: unknown }) => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  emit(type: string, data?: unknown): void {
    for (const l of this.listeners.get(type) ?? []) l({ data });
  }
  close(): void {
    this.closed = true;
  }
}

export class FakeVisibility implements Visibility {
  isHidden = false;
  private listeners: (() => void)[] = [];
  hidden = () => this.isHidden;
  onVisible(listener: () => void): () => void {
    this.listeners.push(listener);
    return () => (this.listeners = this.listeners.filter((l) => l !== listener));
  }
  show(): void {
    this.isHidden = false;
    for (const l of this.listeners) l();
  }
}
