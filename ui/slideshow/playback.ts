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

export interface PlaylistItem {
  youtubeVideoId?: string | null;
  title?: string | null;
  playClips?: PlaylistClip[] | null;
  playStartSec?: number | null;
  playEndSec?: number | null;
}

const isSet = (n: number | null | undefined): n is number => typeof n === 'number' && Number.isFinite(n);

function clipsOf(item: PlaylistItem): PlaylistClip[] {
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

export function expandPlaylistItems(items: readonly PlaylistItem[], expandClips = true): PlaybackEntry[] {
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
