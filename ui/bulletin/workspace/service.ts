// The bulletin requests of the workspace, behind an interface so the state machine can be
// driven by a fake service in tests.
import { backendRequest, readJson } from '../../api';
import type { AnnouncementWrite } from '../record';

export interface BulletinListItem {
  id: string;
  serviceDate: string;
  status?: string;
  scriptureBook?: string;
  scriptureReference?: string;
  updatedAt?: string;
}

export interface VersionAnswer {
  updatedAt?: string;
  playlistVersion?: string | number;
}

/** Records travel unnormalised: the caller repairs them on arrival. */
export interface BulletinService {
  list(): Promise<BulletinListItem[]>;
  read(id: string): Promise<unknown>;
  create(serviceDate: string): Promise<unknown>;
  patch(id: string, body: Record<string, unknown>): Promise<unknown>;
  putAnnouncements(id: string, announcements: AnnouncementWrite[]): Promise<unknown>;
  version(id: string): Promise<VersionAnswer>;
}

const path = (id: string, rest = '') => `/v1/bulletins/${encodeURIComponent(id)}${rest}`;

async function call<T>(url: string, init: RequestInit = {}): Promise<T> {
  const headers = init.body !== undefined ? { 'Content-Type': 'application/json' } : undefined;
  return readJson<T>(await backendRequest(url, { ...init, headers }));
}

const bulletinOf = (answer: { bulletin?: unknown } | null) => answer?.bulletin ?? null;

export const httpBulletinService: BulletinService = {
  async list() {
    const answer = await call<{ bulletins?: unknown } | null>('/v1/bulletins');
    return Array.isArray(answer?.bulletins)
      ? (answer.bulletins as BulletinListItem[]).filter((item) => item && typeof item.id === 'string')
      : [];
  },
  read: async (id) => bulletinOf(await call(path(id))),
  create: async (serviceDate) =>
    bulletinOf(await call('/v1/bulletins', { method: 'POST', body: JSON.stringify({ serviceDate }) })),
  patch: async (id, body) => bulletinOf(await call(path(id), { method: 'PATCH', body: JSON.stringify(body) })),
  putAnnouncements: async (id, announcements) =>
    bulletinOf(await call(path(id, '/announcements'), { method: 'PUT', body: JSON.stringify({ announcements }) })),
  version: async (id) => (await call<VersionAnswer | null>(path(id, '/version'), { cache: 'no-store' })) ?? {},
};
