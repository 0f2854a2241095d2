// Timed caption lines of a video, in the language chosen for it (English unless `zh` is stored).
import { readStored } from '../api';

export interface Cue {
  readonly start: number;
  readonly end: number;
  readonly text: string;
}

export type CaptionLanguage = 'en' | 'zh';

// Half a frame either side, so a line does not flicker off between two cues that touch.
const TOLERANCE = 0.05;

export function activeCaption(cues: readonly Cue[], time: number): string | null {
  if (!Number.isFinite(time)) return null;
  const cue = cues.find((c) => c.start - TOLERANCE <= time && time < c.end + TOLERANCE);
  return cue ? cue.text : null;
}

export function captionLanguage(videoId: string): CaptionLanguage {
  return readStored(`subtitle-lang:${videoId}`) === 'zh' ? 'zh' : 'en';
}

/** Cues from an answer, dropping anything that is not a timed line. */
export function cuesOf(answer: unknown): Cue[] {
  const list = (answer as { cues?: unknown } | null)?.cues;
  if (!Array.isArray(list)) return [];
  return list.filter(
    (c): c is Cue =>
      !!c &&
      typeof c === 'object' &&
      Number.isFinite((c as Cue).start) &&
      Number.isFinite((c as Cue).end) &&
      typeof (c as Cue).text === 'string',
  );
}
