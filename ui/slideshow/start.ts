// Starting a show from the workspace: the record, the deck in the store, the projector window.
// Whatever fails on the way takes back what was already stored.
import { backendRequest, readJson } from '../api';
import { deleteDeck, putDeck } from './deckStore';
import type { DisplayDescriptor } from './displays';
import { expandPlaylistItems, type PlaybackEntry, type PlaylistItem } from './playback';
import { createSessionRecord, removeSessionRecord, type SessionRecord, type WorshipMode } from './record';
import { openSlideshowWindows } from './windows';

const TEMPLATE_SLIDES = 38;

/** The fields of the bulletin the start reads. */
export interface ShowBulletin {
  readonly id: string;
  readonly worshipPresentationMode?: string | null;
  readonly servicePlaylistId?: string | null;
  readonly worshipLyricsPptxBlobId?: string | null;
}

export interface StartRequest {
  readonly bulletin: ShowBulletin;
  readonly firstSlide?: number;
  readonly totalSlides?: number;
  readonly skipSlides?: readonly number[];
  readonly doxologySlide?: number | null;
  readonly doxologyVideoId?: string;
  readonly worshipSlides?: readonly number[];
  readonly display: DisplayDescriptor | null;
  /** The preview deck's bytes, hidden sections kept, no recording embedded. */
  readonly buildDeck: () => Promise<Uint8Array>;
}

export type StartResult =
  { ok: true; sessionId: string } | { ok: false; reason: 'pptx_build_failed' | 'popup_blocked' };

export function normaliseWorshipMode(mode: string | null | undefined): 'ppt' | WorshipMode {
  return mode === 'ppt' || mode === 'ppt_youtube' ? mode : 'youtube';
}

export function lastLyricsSlide(mode: string, lyricsBlobId: string | null | undefined, slides: readonly number[]) {
  const usesLyrics = mode === 'ppt' || mode === 'ppt_youtube';
  return usesLyrics && (lyricsBlobId ?? '').trim() && slides.length >= 2 ? slides[slides.length - 1] : undefined;
}

export function lyricsRun(slides: readonly number[], last: number | undefined): number[] | undefined {
  return last === undefined ? undefined : slides.slice(1).filter((n) => n <= last);
}

async function templateSlideCount(): Promise<number> {
  try {
    const body = await readJson<{ totalSlides?: number }>(await backendRequest('/v1/bulletins/template/slides'));
    return typeof body?.totalSlides === 'number' && body.totalSlides > 0 ? body.totalSlides : TEMPLATE_SLIDES;
  } catch {
    return TEMPLATE_SLIDES;
  }
}

async function worshipEntries(bulletinId: string): Promise<PlaybackEntry[]> {
  try {
    const path = `/v1/bulletins/${encodeURIComponent(bulletinId)}/worship-playlist`;
    const body = await readJson<{ items?: PlaylistItem[] }>(await backendRequest(path));
    return expandPlaylistItems(body?.items ?? []);
  } catch {
    return [];
  }
}

export async function startSlideshow(request: StartRequest): Promise<StartResult> {
  const { bulletin } = request;
  const total = request.totalSlides && request.totalSlides > 0 ? request.totalSlides : await templateSlideCount();
  const initialSlide = Math.min(Math.max(request.firstSlide ?? 1, 1), total);
  const slides = [...(request.worshipSlides ?? [])];
  const mode = normaliseWorshipMode(bulletin.worshipPresentationMode);

  let worship: SessionRecord['worship'];
  if (mode !== 'ppt' && slides.length > 0 && bulletin.servicePlaylistId) {
    const items = await worshipEntries(bulletin.id);
    if (items.length > 0) worship = { mode, slides, items };
  }
  const last = lastLyricsSlide(mode, bulletin.worshipLyricsPptxBlobId, slides);

  let bytes: Uint8Array;
  try {
    bytes = await request.buildDeck();
  } catch (error) {
    console.error('The slideshow deck could not be built', error);
    return { ok: false, reason: 'pptx_build_failed' };
  }
  const sessionId = createSessionRecord({
    initialSlide,
    totalSlides: total,
    skipSlides: request.skipSlides,
    doxologySlide: request.doxologySlide,
    doxologyYoutubeVideoId: request.doxologyVideoId,
    worship,
    worshipLastLyricsSlide: last,
    worshipLyricsSlides: lyricsRun(slides, last),
  });
  try {
    await putDeck(sessionId, bytes);
  } catch (error) {
    console.error('The slideshow deck could not be stored', error);
    removeSessionRecord(sessionId);
    return { ok: false, reason: 'pptx_build_failed' };
  }
  const projector = await openSlideshowWindows(sessionId, request.display);
  if (!projector) {
    removeSessionRecord(sessionId);
    await deleteDeck(sessionId).catch(() => undefined);
    return { ok: false, reason: 'popup_blocked' };
  }
  return { ok: true, sessionId };
}
