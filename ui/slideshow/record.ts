// The session record of a running show: written once by the window that starts it, read by
// every slideshow window, removed by the window that ends it. A record older than six hours
// counts as absent (and is removed when read), so a forgotten show cannot come back.
import { readStored, removeStored, writeStored } from '../api';
import type { PlaybackEntry } from './playback';

export const SESSION_LIFETIME_MS = 21_600_000;
const KEY_PREFIX = 'bulletin-slideshow:';

export type WorshipMode = 'youtube' | 'ppt_youtube';

export interface SessionRecord {
  initialSlide: number;
  totalSlides: number;
  skipSlides?: number[];
  doxologySlide?: number;
  doxologyYoutubeVideoId?: string;
  worship?: { mode: WorshipMode; slides: number[]; items: PlaybackEntry[] };
  worshipLastLyricsSlide?: number;
  worshipLyricsSlides?: number[];
  createdAt: number;
}

export interface RecordFields {
  initialSlide: number;
  totalSlides: number;
  skipSlides?: readonly number[];
  doxologySlide?: number | null;
  doxologyYoutubeVideoId?: string | null;
  worship?: SessionRecord['worship'] | null;
  worshipLastLyricsSlide?: number | null;
  worshipLyricsSlides?: readonly number[] | null;
}

export const recordKey = (sessionId: string) => `${KEY_PREFIX}${sessionId}`;

/** The stored form: empty lists, a zero doxology slide and an empty video id are left out. */
export function recordOf(fields: RecordFields, now: number): SessionRecord {
  const record: SessionRecord = { initialSlide: fields.initialSlide, totalSlides: fields.totalSlides, createdAt: now };
  const skip = [...new Set(fields.skipSlides ?? [])];
  if (skip.length > 0) record.skipSlides = skip;
  if (fields.doxologySlide && fields.doxologySlide > 0) record.doxologySlide = fields.doxologySlide;
  const video = fields.doxologyYoutubeVideoId?.trim();
  if (video) record.doxologyYoutubeVideoId = video;
  if (fields.worship) record.worship = fields.worship;
  if (fields.worshipLastLyricsSlide) record.worshipLastLyricsSlide = fields.worshipLastLyricsSlide;
  if (fields.worshipLyricsSlides && fields.worshipLyricsSlides.length > 0)
    record.worshipLyricsSlides = [...fields.worshipLyricsSlides];
  return record;
}

export function createSessionRecord(fields: RecordFields, now = Date.now()): string {
  const sessionId = crypto.randomUUID();
  writeStored(recordKey(sessionId), JSON.stringify(recordOf(fields, now)));
  return sessionId;
}

export function readSessionRecord(sessionId: string, now = Date.now()): SessionRecord | null {
  const text = readStored(recordKey(sessionId));
  if (text === null) return null;
  let record: SessionRecord;
  try {
    record = JSON.parse(text) as SessionRecord;
  } catch {
    // Left in place: it is not ours to judge what else wrote there.
    return null;
  }
  if (!record || typeof record !== 'object') return null;
  if (now - Number(record.createdAt) > SESSION_LIFETIME_MS) {
    removeStored(recordKey(sessionId));
    return null;
  }
  return record;
}

export function removeSessionRecord(sessionId: string): void {
  removeStored(recordKey(sessionId));
}
