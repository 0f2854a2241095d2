// A song's sound track as the service extracts and caches it, and the video's length. Reads of
// one video's audio state, and its stream address, share the request already in flight.
import { backendRequest, readJson } from '../api';

export interface AudioState {
  readonly status: string;
  readonly blobId?: string;
  readonly streamUrl?: string;
}

const videoPath = (videoId: string, rest: string) => `/v1/youtube/videos/${encodeURIComponent(videoId)}${rest}`;

function postJson(path: string, body?: unknown): Promise<Response> {
  return backendRequest(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body ?? {}),
  });
}

/** One request per key while it is in flight; the next call after it settles asks again. */
export function sharedInFlight<T>(load: (key: string) => Promise<T>): (key: string) => Promise<T> {
  const pending = new Map<string, Promise<T>>();
  return (key) => {
    const running = pending.get(key);
    if (running) return running;
    const started = load(key).finally(() => pending.delete(key));
    pending.set(key, started);
    return started;
  };
}

export const audioState = sharedInFlight(async (videoId) =>
  readJson<AudioState>(await backendRequest(videoPath(videoId, '/audio'))),
);

export async function requestAudioExtraction(videoId: string, title: string): Promise<AudioState> {
  return readJson<AudioState>(await postJson(videoPath(videoId, '/audio/extract'), { title }));
}

export const audioStreamUrl = sharedInFlight(
  async (videoId) =>
    (await readJson<{ url?: string } | null>(await postJson(videoPath(videoId, '/audio/stream-url'))))?.url ?? '',
);

/** Whole seconds from a length answer; null when it gives none. */
export function durationOf(answer: unknown): number | null {
  const d = (answer as { durationSeconds?: unknown } | null)?.durationSeconds;
  return typeof d === 'number' && Number.isFinite(d) && d > 0 ? Math.floor(d) : null;
}

/** The video's length as the service knows it; null when it cannot tell. */
export async function videoDuration(videoId: string): Promise<number | null> {
  try {
    return durationOf(await readJson(await backendRequest(videoPath(videoId, '/duration'))));
  } catch {
    return null;
  }
}
