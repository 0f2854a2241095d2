// The full-window worship view over the workspace: the playlist as full-screen video, or the
// lyrics slides with the music underneath. The music panel is moved out of sight, never removed,
// so switching tabs or hiding the panel does not stop the song.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { enterFullscreen, isPageFullscreen, leaveFullscreen } from '../../api';
import { useTranslate } from '../../i18n';
import type { PlaybackEntry } from '../playback';
import { VideoPlaylistPlayer } from '../player/VideoPlaylistPlayer';
import { queueNext, queuePrevious, type QueueState } from '../queue';
import { slidePicture, useLyricsSlides } from './useLyricsSlides';

export type ViewMode = 'youtube' | 'ppt';

export interface WorshipViewProps {
  readonly viewMode: ViewMode;
  readonly entries: readonly PlaybackEntry[];
  readonly queue: QueueState;
  readonly videoAllowed: boolean;
  readonly lyricsAllowed: boolean;
  readonly lyricsRequired: boolean;
  readonly lyricsBlobId: string | null;
  setViewMode(mode: ViewMode): void;
  setQueue(next: QueueState | ((q: QueueState) => QueueState)): void;
  onClose(): void;
}

const NEXT_KEYS = new Set(['ArrowRight', 'ArrowDown', 'PageDown']);
const PREV_KEYS = new Set(['ArrowLeft', 'ArrowUp', 'PageUp']);

export function WorshipView(props: WorshipViewProps) {
  const t = useTranslate();
  const view = useRef<HTMLDivElement>(null);
  const [slide, setSlide] = useState(0);
  const [music, setMusic] = useState(false);
  const lyricsMode = props.viewMode === 'ppt';
  const lyrics = useLyricsSlides(props.lyricsBlobId, lyricsMode);
  const count = lyrics.slides.length;
  const { entries, setQueue } = props;

  useEffect(() => setSlide(0), [lyrics.slides]);
  useEffect(() => {
    const overflow = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => void (document.body.style.overflow = overflow);
  }, []);
  // Each mode change asks for full screen again, and lyrics start the music.
  useEffect(() => {
    if (!isPageFullscreen()) void enterFullscreen(view.current);
    if (lyricsMode && entries.length > 0) setQueue((q) => ({ ...q, playing: true }));
  }, [props.viewMode]); // eslint-disable-line react-hooks/exhaustive-deps

  const close = () => {
    void leaveFullscreen();
    props.onClose();
  };
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        closeRef.current();
      } else if (lyricsMode && count > 0 && NEXT_KEYS.has(event.key)) {
        event.preventDefault();
        setSlide((s) => Math.min(s + 1, count - 1));
      } else if (lyricsMode && count > 0 && PREV_KEYS.has(event.key)) {
        event.preventDefault();
        setSlide((s) => Math.max(s - 1, 0));
      }
    };
    window.addEventListener('keydown', key);
    return () => window.removeEventListener('keydown', key);
  }, [lyricsMode, count]);

  const backToSlides = () => {
    void leaveFullscreen();
    if (props.lyricsAllowed && (props.lyricsBlobId || !props.lyricsRequired)) {
      props.setViewMode('ppt');
      setTimeout(() => !isPageFullscreen() && void enterFullscreen(view.current), 50);
    } else {
      props.onClose();
    }
  };

  const player = (inline: boolean) => (
    <VideoPlaylistPlayer
      entries={entries}
      index={props.queue.index}
      playing={props.queue.playing}
      inline={inline}
      autoFullscreen={!inline}
      onIndex={(index) => setQueue((q) => ({ ...q, index }))}
      onPlaying={(playing) => setQueue((q) => ({ ...q, playing }))}
      onNext={() => setQueue((q) => queueNext(q, entries.length))}
      onPrevious={() => setQueue((q) => queuePrevious(q, entries.length))}
      extra={
        inline ? undefined : (
          <button type="button" className="button worship-view__float" onClick={backToSlides}>
            {t('bulletin.worshipReturnToProjection')}
          </button>
        )
      }
    />
  );
  const current = lyrics.slides[slide];
  const picture = current ? slidePicture(current) : null;

  return createPortal(
    <div
      className="worship-view"
      ref={view}
      role="dialog"
      aria-modal="true"
      data-testid="worship-view"
      data-mode={props.viewMode}
    >
      <div className="worship-view__bar">
        <div className="worship-tabs" role="tablist">
          {props.videoAllowed && (
            <button type="button" role="tab" aria-selected={!lyricsMode} onClick={() => props.setViewMode('youtube')}>
              {t('bulletin.worshipSlideModeVideo')}
            </button>
          )}
          {props.lyricsAllowed && (
            <button type="button" role="tab" aria-selected={lyricsMode} onClick={() => props.setViewMode('ppt')}>
              {t('bulletin.worshipSlideModePpt')}
            </button>
          )}
        </div>
        {!lyricsMode && (
          <button type="button" className="button" onClick={backToSlides}>
            {t('bulletin.worshipReturnToProjection')}
          </button>
        )}
        <button
          type="button"
          className="button"
          onClick={() => (isPageFullscreen() ? void leaveFullscreen() : void enterFullscreen(view.current))}
        >
          {t('worship.projectFullscreen')}
        </button>
        <button type="button" className="button" onClick={close}>
          {t('bulletin.worshipSlideExitMaximize')}
        </button>
      </div>
      {lyricsMode && (
        <>
          <div className="worship-view__stage" data-testid="lyrics-stage">
            {lyrics.loading ? (
              <p>{t('worship.liveLoading')}</p>
            ) : lyrics.error ? (
              <p className="error-text">{lyrics.error}</p>
            ) : !current ? (
              <p>{props.lyricsBlobId ? t('worship.noSlides') : t('bulletin.worshipLyricsPptxMissing')}</p>
            ) : picture ? (
              <img src={picture} alt={current.title} />
            ) : (
              <div className="worship-view__text">
                <h2>{current.title}</h2>
                {current.textLines.map((line, i) => (
                  <p key={i}>{line}</p>
                ))}
              </div>
            )}
          </div>
          <div className="worship-view__tools">
            <button type="button" className="button" disabled={slide <= 0} onClick={() => setSlide(slide - 1)}>
              ‹
            </button>
            <span>{count > 0 ? t('preview.slideCounter', { current: slide + 1, total: count }) : '—'}</span>
            <button type="button" className="button" disabled={slide >= count - 1} onClick={() => setSlide(slide + 1)}>
              ›
            </button>
            <button type="button" className="button" aria-pressed={music} onClick={() => setMusic(!music)}>
              {music ? t('worship.hideMusic') : t('worship.showMusic')}
            </button>
          </div>
          <p className="worship-view__hint">
            {lyrics.fromFile ? t('bulletin.worshipLyricsPptxPlayHint') : t('worship.worshipSlideHint')}
          </p>
        </>
      )}
      {/* One player in one place for both modes: only its box changes, so the frame (and the
          song) survives a switch between video and lyrics. */}
      {entries.length > 0 && (
        <div
          className={!lyricsMode ? 'worship-view__video' : music ? 'worship-view__music' : 'offscreen-player'}
          data-testid="music-panel"
        >
          {player(lyricsMode)}
        </div>
      )}
    </div>,
    document.body,
  );
}
