// Worship playlist items turned into what the players play: one entry per enabled clip.
export interface PlaybackEntry {
  youtubeVideoId: string;
  title: string;
  startSeconds: number | null;
  endSeconds: number | null;
}

export interface PlaylistClip {
  startSec: number;
  endSec: number | null;
  label?: string | null;
  enabled?: boolean;
}

export interface PlaylistItemClips {
  youtubeVideoId?: string | null;
  title?: string | null;
  playClips?: readonly PlaylistClip[] | null;
  playStartSec?: number | null;
  playEndSec?: number | null;
}

const isSet = (n: number | null | undefined): n is number => typeof n === 'number' && Number.isFinite(n);

/** The item's valid clips, or its older single range, or none. */
export function clipsOf(item: PlaylistItemClips): PlaylistClip[] {
  if (Array.isArray(item.playClips) && item.playClips.length > 0) {
    return item.playClips.filter(
      (c) => isSet(c.startSec) && c.startSec >= 0 && (c.endSec === null || (isSet(c.endSec) && c.endSec > c.startSec)),
    );
  }
  if (isSet(item.playStartSec) || isSet(item.playEndSec)) {
    const start = isSet(item.playStartSec) ? item.playStartSec : 0;
    const end = isSet(item.playEndSec) ? item.playEndSec : null;
    return end === null || end > start ? [{ startSec: start, endSec: end }] : [];
  }
  return [];
}

export function expandPlaylistItems(items: readonly PlaylistItemClips[], expandClips = true): PlaybackEntry[] {
  const entries: PlaybackEntry[] = [];
  for (const item of items) {
    if (!item.youtubeVideoId) continue;
    const title = item.title ?? '';
    const clips = clipsOf(item);
    const enabled = clips.filter((c) => c.enabled !== false);
    if (clips.length === 0) {
      entries.push({ youtubeVideoId: item.youtubeVideoId, title, startSeconds: null, endSeconds: null });
      continue;
    }
    const used = expandClips ? enabled : enabled.slice(0, 1);
    used.forEach((clip, i) => {
      const label = clip.label?.trim() || (expandClips && enabled.length > 1 ? `${i + 1}/${enabled.length}` : '');
      entries.push({
        youtubeVideoId: item.youtubeVideoId!,
        title: label ? `${title} (${label})` : title,
        startSeconds: clip.startSec,
        endSeconds: clip.endSec,
      });
    });
  }
  return entries;
}

/** Where an entry plays within a video of `duration` seconds (0 when unknown). */
export function clipRange(
  entry: Pick<PlaybackEntry, 'startSeconds' | 'endSeconds'>,
  duration: number,
): { start: number; end: number | null } {
  let start = isSet(entry.startSeconds) ? Math.max(0, entry.startSeconds) : 0;
  if (duration > 0 && start >= duration) start = Math.max(0, duration - 1);
  let end = isSet(entry.endSeconds) && entry.endSeconds > 0 ? entry.endSeconds : null;
  if (end !== null && duration > 0) end = Math.min(end, duration);
  return { start, end: end !== null && end > start ? end : null };
}

/** Entries compared by what the player loads, so a new list of equal entries keeps the player. */
export function entriesKey(entries: readonly PlaybackEntry[]): string {
  return entries.map((e) => `${e.youtubeVideoId}:${e.startSeconds ?? ''}:${e.endSeconds ?? ''}`).join('|');
}
