// How worship is presented: lyrics slides from an uploaded file, the video playlist, or both.
export type WorshipMode = 'ppt' | 'youtube' | 'ppt_youtube';

export const WORSHIP_MODES: readonly WorshipMode[] = ['ppt', 'youtube', 'ppt_youtube'];

/** Anything else (none included) counts as the playlist alone. */
export function normaliseWorshipMode(value: unknown): WorshipMode {
  return value === 'ppt' || value === 'ppt_youtube' ? value : 'youtube';
}

export const usesPlaylist = (mode: unknown): boolean => normaliseWorshipMode(mode) !== 'ppt';
export const usesLyricsSlides = (mode: unknown): boolean => normaliseWorshipMode(mode) !== 'youtube';

/** The slide that carries the last-lyrics notice, or null. */
export function lastLyricsSlide(
  worshipSlides: readonly number[],
  mode: unknown,
  lyricsBlobId: string | null | undefined,
): number | null {
  if (!usesLyricsSlides(mode) || !(lyricsBlobId ?? '').trim() || worshipSlides.length < 2) return null;
  return worshipSlides[worshipSlides.length - 1];
}
