// The projector window: one slide at a time on a black stage, changed by clicks, the wheel,
// swipes and keys; the worship media and the last-lyrics notice over their slides.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getHost } from '../api';
import { useTranslate } from '../i18n';
import { SlideView } from '../slides';
import { openChannel } from './channel';
import { enterFullscreen, isPageFullscreen, leaveFullscreen } from './fullscreen';
import { isControlTarget, projectorPlayers } from './playerSlots';
import { readSessionRecord, type SessionRecord } from './record';
import { getDeck } from './deckStore';
import { CLICK_AFTER_SWIPE_MS, initialWheel, reduceWheel, swipeDirection } from './steps';
import { useSlideshowController } from './useSlideshowController';
import { useSessionWait } from './useSessionWait';
import './slideshow.css';

const NEXT_KEYS = new Set(['ArrowRight', 'ArrowDown', ' ', 'PageDown']);
const PREVIOUS_KEYS = new Set(['ArrowLeft', 'ArrowUp', 'PageUp', 'Backspace']);
const AUTO_FULLSCREEN_MS = 50;

export function ProjectorScreen({ sessionId }: { readonly sessionId: string }) {
  const t = useTranslate();
  const wait = useSessionWait(sessionId, async (id) => {
    const record = readSessionRecord(id);
    if (!record) return null;
    const deck = await getDeck(id).catch(() => null);
    return deck ? record : null;
  });
  if (wait.state === 'shown') return <ProjectorView sessionId={sessionId} record={wait.record} />;
  return (
    <div className="slideshow slideshow--message" role="status">
      {t(wait.state === 'gave-up' ? 'bulletin.slideShowSessionExpired' : 'bulletin.slideShowStarting')}
    </div>
  );
}

function ProjectorView({ sessionId, record }: { readonly sessionId: string; readonly record: SessionRecord }) {
  const t = useTranslate();
  const show = useSlideshowController(sessionId, 'projector', record);
  const desktop = getHost().isDesktop;
  const stage = useRef<HTMLDivElement>(null);
  const [gate, setGate] = useState(false);
  const [pageFullscreen, setPageFullscreen] = useState(isPageFullscreen);
  const wheel = useRef(initialWheel);
  const swipe = useRef<{ x: number; y: number } | null>(null);
  const lastSwipe = useRef(-Infinity);

  const goFullscreen = useCallback(async () => {
    if (desktop) return enterFullscreen(null);
    const ok = (await enterFullscreen(document.documentElement)) || (await enterFullscreen(stage.current));
    if (ok) setGate(false);
    return ok;
  }, [desktop]);

  useEffect(() => {
    stage.current?.focus();
    const timer = setTimeout(() => {
      void goFullscreen().then((ok) => {
        if (!ok && !desktop && !isPageFullscreen()) setGate(true);
      });
    }, AUTO_FULLSCREEN_MS);
    const onChange = () => {
      setPageFullscreen(isPageFullscreen());
      if (isPageFullscreen()) setGate(false);
    };
    document.addEventListener('fullscreenchange', onChange);
    const channel = openChannel(sessionId);
    const stop = channel.subscribe((m) => {
      if (m.type === 'fullscreen') void goFullscreen();
    });
    return () => {
      clearTimeout(timer);
      document.removeEventListener('fullscreenchange', onChange);
      stop();
      channel.close();
    };
  }, [sessionId, desktop, goFullscreen]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isControlTarget(event.target)) return;
      const key = event.key;
      if (gate) {
        event.preventDefault();
        void goFullscreen().then((ok) => {
          if (!ok) return;
          if (NEXT_KEYS.has(key)) show.goNext();
          else if (PREVIOUS_KEYS.has(key)) show.goPrevious();
        });
        return;
      }
      const handled = (action: () => void) => {
        event.preventDefault();
        action();
      };
      if ((event.ctrlKey || event.metaKey) && key === 'ArrowRight' && show.inLyricsRun) handled(show.leaveLyricsRun);
      else if (NEXT_KEYS.has(key)) handled(show.goNext);
      else if (PREVIOUS_KEYS.has(key)) handled(show.goPrevious);
      else if (key === 'Home') handled(() => show.goTo(1));
      else if (key === 'End') handled(() => show.goTo(show.total));
      else if (key === 'f' || key === 'F')
        handled(() => {
          if (desktop) return;
          if (isPageFullscreen()) void leaveFullscreen();
          else void goFullscreen();
        });
      else if (key === 'Escape')
        handled(() => {
          if (!desktop && isPageFullscreen()) void leaveFullscreen();
          else show.endShow();
        });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [gate, show, desktop, goFullscreen]);

  // React's wheel listeners are passive; scrolling is only suppressed by a listener of our own.
  useEffect(() => {
    const el = stage.current;
    if (!el || gate) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const result = reduceWheel(wheel.current, event.deltaY, event.deltaMode === 1, performance.now());
      wheel.current = result.state;
      if (result.direction === 1) show.goNext();
      else if (result.direction === -1) show.goPrevious();
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, [gate, show]);

  const { Doxology, WorshipPanel } = projectorPlayers();
  const onWorship = !!record.worship && record.worship.slides.includes(show.current);
  const onDoxology = !!record.doxologySlide && record.doxologySlide === show.current;
  const lastLyrics = record.worshipLastLyricsSlide === show.current;

  return (
    <div
      ref={stage}
      className="slideshow slideshow__stage"
      tabIndex={-1}
      data-testid="projector-stage"
      data-current-slide={show.current}
      onClick={(e) => {
        if (gate || e.button !== 0 || isControlTarget(e.target)) return;
        if (performance.now() - lastSwipe.current < CLICK_AFTER_SWIPE_MS) return;
        show.goNext();
      }}
      onContextMenu={(e) => {
        if (gate || isControlTarget(e.target)) return;
        e.preventDefault();
        show.goPrevious();
      }}
      onTouchStart={(e) => {
        swipe.current = e.touches.length === 1 ? { x: e.touches[0].clientX, y: e.touches[0].clientY } : null;
      }}
      onTouchEnd={(e) => {
        const start = swipe.current;
        swipe.current = null;
        const touch = e.changedTouches[0];
        if (gate || !start || !touch || isControlTarget(e.target)) return;
        const direction = swipeDirection(touch.clientX - start.x, touch.clientY - start.y);
        if (direction === 0) return;
        lastSwipe.current = performance.now();
        if (direction === 1) show.goNext();
        else show.goPrevious();
      }}
    >
      {show.deckLoading ? (
        <div className="slideshow__spinner" aria-label={t('bulletin.slideShowStarting')} />
      ) : show.deckError || !show.currentEntry ? (
        <p className="slideshow__message">{t('bulletin.previewUnavailableHint')}</p>
      ) : (
        <div className="slideshow__slide">
          <SlideView slide={show.currentEntry} pptx={show.deck} large />
          {onDoxology && Doxology && <Doxology videoId={record.doxologyYoutubeVideoId ?? ''} />}
        </div>
      )}
      {onWorship && WorshipPanel && record.worship && <WorshipPanel worship={record.worship} />}
      {lastLyrics && (
        <p
          className={`slideshow__notice${onWorship && record.worship?.mode === 'ppt_youtube' ? ' slideshow__notice--raised' : ''}`}
        >
          {t('bulletin.worshipLastLyricsSlide')}
        </p>
      )}
      {gate ? (
        <button type="button" className="slideshow__gate" onClick={() => void goFullscreen()}>
          <strong>{t('bulletin.slideShowEnterFullscreen')}</strong>
          <span>{t('bulletin.slideShowEnterFullscreenHint')}</span>
        </button>
      ) : (
        <p className="slideshow__hint" hidden={pageFullscreen}>
          {show.current} / {show.total} · {t('bulletin.slideShowHint')}
        </p>
      )}
    </div>
  );
}
