// The worship playlist as the service answers it, repaired at the boundary so screens can
// trust its shape.
import type { PlaylistClip } from './playback';
import type { SearchAnswer, SearchResult } from './search';

export interface SongDetails {
  readonly composer?: string;
  readonly author?: string;
  readonly titleZhCn?: string;
  readonly titleZhTw?: string;
}

export interface PlaylistItem {
  readonly id: string;
  readonly youtubeVideoId: string;
  readonly youtubeUrl?: string;
  readonly title: string;
  readonly playClips: readonly PlaylistClip[] | null;
  readonly playStartSec: number | null;
  readonly playEndSec: number | null;
  readonly blob?: SongDetails;
}

export interface PlaylistAnswer {
  readonly playlist: { readonly id: string; readonly title: string } | null;
  readonly items: readonly PlaylistItem[];
  readonly bulletin?: { readonly id?: string; readonly serviceDate: string; readonly serviceTime: string };
  readonly addedCount?: number;
  readonly skippedCount?: number;
}

type Raw = Record<string, unknown>;
const obj = (v: unknown): Raw => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {});
const str = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const optStr = (v: unknown): string | undefined => (typeof v === 'string' && v.trim() ? v : undefined);

function clipOf(raw: unknown): PlaylistClip {
  const c = obj(raw);
  return {
    startSec: num(c.startSec) ?? Number.NaN,
    endSec: num(c.endSec),
    label: typeof c.label === 'string' ? c.label : null,
    ...(c.enabled === false ? { enabled: false } : {}),
  };
}

export function playlistItemOf(raw: unknown): PlaylistItem {
  const i = obj(raw);
  const blob = obj(i.blob);
  return {
    id: str(i.id),
    youtubeVideoId: str(i.youtubeVideoId),
    youtubeUrl: optStr(i.youtubeUrl),
    title: str(i.title),
    playClips: Array.isArray(i.playClips) ? i.playClips.map(clipOf) : null,
    playStartSec: num(i.playStartSec),
    playEndSec: num(i.playEndSec),
    blob: i.blob
      ? {
          composer: optStr(blob.composer),
          author: optStr(blob.author),
          titleZhCn: optStr(blob.titleZhCn),
          titleZhTw: optStr(blob.titleZhTw),
        }
      : undefined,
  };
}

export function playlistAnswerOf(raw: unknown): PlaylistAnswer {
  const a = obj(raw);
  const p = a.playlist ? obj(a.playlist) : null;
  const b = a.bulletin ? obj(a.bulletin) : null;
  return {
    playlist: p && str(p.id) ? { id: str(p.id), title: str(p.title) } : null,
    items: Array.isArray(a.items) ? a.items.map(playlistItemOf).filter((i) => i.id) : [],
    bulletin: b ? { id: optStr(b.id), serviceDate: str(b.serviceDate), serviceTime: str(b.serviceTime) } : undefined,
    addedCount: num(a.addedCount) ?? undefined,
    skippedCount: num(a.skippedCount) ?? undefined,
  };
}

function resultOf(raw: unknown): SearchResult {
  const r = obj(raw);
  return {
    videoId: str(r.videoId),
    title: str(r.title),
    channelTitle: optStr(r.channelTitle),
    thumbnailUrl: optStr(r.thumbnailUrl),
  };
}

export function searchResultsOf(raw: unknown): SearchResult[] {
  return Array.isArray(raw) ? raw.map(resultOf).filter((r) => r.videoId) : [];
}

export function searchAnswerOf(raw: unknown): SearchAnswer {
  const a = obj(raw);
  return {
    results: searchResultsOf(a.results),
    nextPageToken: optStr(a.nextPageToken) ?? null,
    nextOffset: num(a.nextOffset) ?? 0,
    hasMore: a.hasMore === true,
  };
}

/** The message key and count of an addition's outcome, or null when it says nothing. */
export function additionOutcome(answer: PlaylistAnswer): { added: number } | 'duplicates' | null {
  if ((answer.addedCount ?? 0) > 0) return { added: answer.addedCount! };
  if ((answer.skippedCount ?? 0) > 0) return 'duplicates';
  return null;
}
