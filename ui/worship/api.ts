// The worship requests. A playlist is reached either through its bulletin (signed in) or
// through an invitation token (no sign-in: those requests carry no credentials at all).
import { backendRequest, guestRequest, readJson } from '../api';
import type { PlaylistClip } from './playback';
import { playlistAnswerOf, searchAnswerOf, searchResultsOf, type PlaylistAnswer } from './playlist';
import { searchQuery, type SearchAnswer, type SearchResult } from './search';

type Send = (path: string, init?: RequestInit) => Promise<Response>;

const json = (method: string, body: unknown): RequestInit => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

async function call<T>(send: Send, path: string, init?: RequestInit): Promise<T> {
  return readJson<T>(await send(path, init));
}

export type AddBody = { url: string } | { items: { videoId: string; title: string }[] };

/** The requests of one playlist, whichever way it is reached. */
export interface PlaylistTarget {
  readonly kind: 'bulletin' | 'invite';
  read(): Promise<PlaylistAnswer>;
  add(body: AddBody): Promise<PlaylistAnswer>;
  reorder(itemIds: readonly string[]): Promise<PlaylistAnswer>;
  setClips(itemId: string, playClips: readonly PlaylistClip[] | null): Promise<PlaylistAnswer>;
  remove(itemId: string): Promise<void>;
  search(query: string, paging?: { nextPageToken: string | null; nextOffset: number }): Promise<SearchAnswer>;
}

function targetOver(kind: PlaylistTarget['kind'], base: string, send: Send, searchPath: string): PlaylistTarget {
  const answer = async (path: string, init?: RequestInit) => playlistAnswerOf(await call(send, path, init));
  return {
    kind,
    read: () => answer(base),
    add: (body) => answer(`${base}/items`, json('POST', body)),
    reorder: (itemIds) => answer(`${base}/items/order`, json('PUT', { itemIds })),
    setClips: (itemId, playClips) =>
      answer(`${base}/items/${encodeURIComponent(itemId)}`, json('PATCH', { playClips })),
    remove: async (itemId) => {
      await call(send, `${base}/items/${encodeURIComponent(itemId)}`, { method: 'DELETE' });
    },
    search: async (query, paging) => searchAnswerOf(await call(send, `${searchPath}?${searchQuery(query, paging)}`)),
  };
}

export function invitePlaylist(token: string): PlaylistTarget {
  const base = `/v1/playlists/invite/${encodeURIComponent(token)}`;
  return targetOver('invite', base, guestRequest, `${base}/youtube/search`);
}

export interface WorshipMember {
  readonly id: string;
  readonly displayName: string;
  readonly email: string;
}

export interface InviteAnswer {
  readonly inviteUrl: string;
  readonly playlistId: string | null;
  readonly emailedCount: number;
  readonly emailError: string | null;
}

export interface BulletinPlaylist extends PlaylistTarget {
  open(): Promise<PlaylistAnswer>;
  importYoutube(youtubePlaylistId: string): Promise<PlaylistAnswer>;
  invite(userIds: readonly string[]): Promise<InviteAnswer>;
}

export function bulletinPlaylist(bulletinId: string): BulletinPlaylist {
  const base = `/v1/bulletins/${encodeURIComponent(bulletinId)}/worship-playlist`;
  const target = targetOver('bulletin', base, backendRequest, '/v1/youtube/search');
  return {
    ...target,
    open: async () => playlistAnswerOf(await call(backendRequest, `${base}/open`, { method: 'POST' })),
    importYoutube: async (youtubePlaylistId) =>
      playlistAnswerOf(await call(backendRequest, `${base}/import-youtube`, json('POST', { youtubePlaylistId }))),
    invite: async (userIds) => {
      const a = await call<Record<string, unknown> | null>(backendRequest, `${base}/invite`, json('POST', { userIds }));
      const playlist = a?.playlist as { id?: unknown } | undefined;
      const count = typeof a?.emailedCount === 'number' ? a.emailedCount : a?.emailed === true ? 1 : 0;
      return {
        inviteUrl: typeof a?.inviteUrl === 'string' ? a.inviteUrl : '',
        playlistId: typeof playlist?.id === 'string' ? playlist.id : null,
        emailedCount: count,
        emailError: typeof a?.emailError === 'string' && a.emailError ? a.emailError : null,
      };
    },
  };
}

export async function worshipTeamMembers(): Promise<WorshipMember[]> {
  const a = await call<{ members?: unknown } | null>(backendRequest, '/v1/bulletins/worship-team-members');
  const list = Array.isArray(a?.members) ? (a.members as Record<string, unknown>[]) : [];
  return list
    .filter((m) => m && typeof m.id === 'string')
    .map((m) => ({ id: String(m.id), displayName: String(m.displayName ?? ''), email: String(m.email ?? '') }));
}

/** Records a search for the recommendations; its outcome does not matter. */
export function recordSearch(query: string): void {
  const q = query.trim();
  if (!q) return;
  void backendRequest('/v1/youtube/searches', json('POST', { query: q })).catch(() => undefined);
}

export async function trending(): Promise<{ songs: SearchResult[]; scope: string }> {
  const a = await call<{ songs?: unknown; scope?: unknown } | null>(backendRequest, '/v1/youtube/trending?limit=10');
  return { songs: searchResultsOf(a?.songs), scope: typeof a?.scope === 'string' ? a.scope : '' };
}

export interface AccountStatus {
  readonly configured: boolean;
  readonly connected: boolean;
  readonly dataApiReady: boolean;
  readonly dataApiError: string | null;
}

export async function accountStatus(): Promise<AccountStatus> {
  const a = await call<Record<string, unknown> | null>(backendRequest, '/v1/youtube/oauth/status');
  return {
    configured: a?.configured === true,
    connected: a?.connected === true,
    dataApiReady: a?.dataApiReady === true,
    dataApiError: typeof a?.dataApiError === 'string' && a.dataApiError ? a.dataApiError : null,
  };
}

export async function signInAddress(origin: string): Promise<string> {
  const q = new URLSearchParams({ returnHash: '/bulletin', returnUrl: origin });
  const a = await call<{ url?: unknown } | null>(backendRequest, `/v1/youtube/oauth/start?${q}`);
  if (typeof a?.url !== 'string' || !a.url) throw new Error('youtube_oauth_start_failed');
  return a.url;
}

export interface AccountPlaylist {
  readonly id: string;
  readonly title: string;
  readonly itemCount: number;
}

export async function accountPlaylists(): Promise<AccountPlaylist[]> {
  const a = await call<{ playlists?: unknown } | null>(backendRequest, '/v1/youtube/playlists');
  const list = Array.isArray(a?.playlists) ? (a.playlists as Record<string, unknown>[]) : [];
  return list
    .filter((p) => p && typeof p.id === 'string')
    .map((p) => ({ id: String(p.id), title: String(p.title ?? ''), itemCount: Number(p.itemCount) || 0 }));
}
