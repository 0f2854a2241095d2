// The slideshow controller a steering window holds: the position with its skip and lyrics
// rules, the deck read back from the store, and this window's side of the channel.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { getHost } from '../api';
import { parsePptxSlidesDetailed, type SlideEntry } from '../presentation';
import { preloadSlides } from '../slides';
import { openChannel, publishOnce, type Role } from './channel';
import { getDeck } from './deckStore';
import { clearSession, endShow } from './endShow';
import type { SessionRecord } from './record';
import { land, leaveLyricsTarget, nextTarget, skipSetOf, step, type Position } from './steps';
import { closeCurrentSlideshowWindow, PROJECTOR_LABEL } from './windows';

const DEFAULT_TOTAL = 38;
const FULLSCREEN_WATCH_DELAY_MS = 800;

export interface SlideshowController {
  total: number;
  current: number;
  next: number | null;
  deck: Uint8Array | null;
  currentEntry: SlideEntry | undefined;
  nextEntry: SlideEntry | undefined;
  deckLoading: boolean;
  deckError: boolean;
  inLyricsRun: boolean;
  goPrevious(): void;
  goNext(): void;
  goTo(n: number): void;
  leaveLyricsRun(): void;
  endShow(): void;
  requestProjectorFullscreen(): void;
}

interface Place {
  total: number;
  current: number;
}

export function useSlideshowController(sessionId: string, role: Role, record: SessionRecord): SlideshowController {
  const skip = useMemo(() => skipSetOf(record.skipSlides), [record]);
  const lyrics = useMemo(() => new Set(record.worshipLyricsSlides ?? []), [record]);
  const [place, setPlace] = useState<Place>(() => {
    const total = record.totalSlides > 0 ? record.totalSlides : DEFAULT_TOTAL;
    return { total, current: land(record.initialSlide || 1, { total, skip }) };
  });
  const [deck, setDeck] = useState<{ bytes: Uint8Array; slides: Map<number, SlideEntry> } | null>(null);
  const [deckLoading, setDeckLoading] = useState(true);
  const [deckError, setDeckError] = useState(false);

  // Keys and clicks read the latest position, never one captured by an older render.
  const latest = useRef(place);
  latest.current = place;
  const position = useCallback((): Position => ({ total: latest.current.total, skip }), [skip]);

  const moveTo = useCallback(
    (current: number) => {
      const total = latest.current.total;
      latest.current = { total, current };
      setPlace({ total, current });
      publishOnce(sessionId, { type: 'sync', currentSlide: current, totalSlides: total, from: role });
    },
    [sessionId, role],
  );

  useEffect(() => {
    let live = true;
    setDeckLoading(true);
    setDeckError(false);
    void (async () => {
      try {
        const blob = await getDeck(sessionId).catch(() => null);
        if (!blob) throw new Error('deck_missing');
        const bytes = new Uint8Array(await blob.arrayBuffer());
        const list = await parsePptxSlidesDetailed(bytes, { sourceFile: 'slideshow.pptx' });
        if (!live) return;
        setDeck({ bytes, slides: new Map(list.map((s) => [s.index, s])) });
        if (list.length > 0) {
          const total = list.length;
          const current = land(latest.current.current, { total, skip });
          latest.current = { total, current };
          setPlace({ total, current });
        }
      } catch {
        if (live) setDeckError(true);
      } finally {
        if (live) setDeckLoading(false);
      }
    })();
    return () => {
      live = false;
    };
  }, [sessionId, skip]);

  useEffect(() => {
    const channel = openChannel(sessionId);
    const sync = () => {
      const { current, total } = latest.current;
      publishOnce(sessionId, { type: 'sync', currentSlide: current, totalSlides: total, from: role });
    };
    const stop = channel.subscribe((message) => {
      if (message.type === 'sync' && message.from !== role) {
        latest.current = { total: message.totalSlides, current: message.currentSlide };
        setPlace(latest.current);
      } else if (message.type === 'request-sync' && role === 'presenter') sync();
      else if (message.type === 'close' && message.from !== role) void closeCurrentSlideshowWindow();
    });
    sync();
    if (role === 'projector') publishOnce(sessionId, { type: 'request-sync', from: 'projector' });
    return () => {
      stop();
      channel.close();
    };
  }, [sessionId, role]);

  // The projector that stops being full screen ends the show without a message.
  useEffect(() => {
    const host = getHost();
    if (role !== 'projector' || !host.isDesktop) return;
    const win = host.currentWindow();
    if (win.label !== PROJECTOR_LABEL) return;
    let stopWatch = () => {};
    const timer = setTimeout(() => {
      stopWatch = win.onResized(() => {
        void win.isFullscreen().then(async (fullscreen) => {
          if (fullscreen) return;
          await clearSession(sessionId);
          await closeCurrentSlideshowWindow();
        });
      });
    }, FULLSCREEN_WATCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      stopWatch();
    };
  }, [sessionId, role]);

  const { current, total } = place;
  const nextStep = step(current, 1, { total, skip });
  const next = nextStep === current ? null : nextStep;

  // The neighbours are read and their pictures decoded before they are asked for.
  useEffect(() => {
    if (!deck) return;
    const around = [step(current, 1, { total, skip }), step(current, -1, { total, skip })]
      .map((n) => deck.slides.get(n))
      .filter((e): e is SlideEntry => !!e);
    void preloadSlides(deck.bytes, around).catch(() => undefined);
  }, [deck, current, total, skip]);

  return {
    total,
    current,
    next,
    deck: deck?.bytes ?? null,
    currentEntry: deck?.slides.get(current),
    nextEntry: next === null ? undefined : deck?.slides.get(next),
    deckLoading,
    deckError,
    inLyricsRun: lyrics.has(current),
    goPrevious: () => moveTo(step(latest.current.current, -1, position())),
    goNext: () => {
      const t = nextTarget(latest.current.current, position(), lyrics);
      if (t !== null) moveTo(t);
    },
    goTo: (n) => moveTo(land(n, position())),
    leaveLyricsRun: () => {
      const t = leaveLyricsTarget(latest.current.current, position(), lyrics);
      if (t !== null) moveTo(t);
    },
    endShow: () => void endShow(sessionId, role),
    requestProjectorFullscreen: () => publishOnce(sessionId, { type: 'fullscreen', from: 'presenter' }),
  };
}
