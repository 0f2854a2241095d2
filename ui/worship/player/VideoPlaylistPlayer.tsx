// One embedded player over a list of playback entries, steered by its owner's index and playing
// flag: clips, captions over the picture, full screen for its frame, and the owner's controls.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { enterFullscreen, isPageFullscreen, leaveFullscreen } from '../../api';
import { useTranslate } from '../../i18n';
import { activeCaption } from '../captions';
import type { PlaybackEntry } from '../playback';
import { playerFactory } from './factory';
import { PlaylistPlayback, type PlaybackOwner } from './playback';
import { useCaptions } from './useCaptions';
import type { VideoPlayer } from './types';
import './player.css';

export interface VideoPlaylistPlayerProps {
  readonly entries: readonly PlaybackEntry[];
  readonly index: number;
  readonly playing: boolean;
  onIndex(index: number): void;
  onPlaying(playing: boolean): void;
  onNext?(): void;
  onPrevious?(): void;
  /** The small-screen layout (the music panels). */
  readonly inline?: boolean;
  readonly autoFullscreen?: boolean;
  /** Controls laid over the frame. */
  readonly extra?: ReactNode;
}

const FULLSCREEN_TRIES = 24;
const FULLSCREEN_EVERY_MS = 50;

export function VideoPlaylistPlayer(props: VideoPlaylistPlayerProps) {
  const t = useTranslate();
  const box = useRef<HTMLDivElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  const playback = useRef<PlaylistPlayback | null>(null);
  const player = useRef<VideoPlayer | null>(null);
  const [failed, setFailed] = useState(false);
  const [full, setFull] = useState(false);
  const [line, setLine] = useState<string | null>(null);
  const owner = useRef<PlaybackOwner>(props);
  owner.current = props;

  // One player for the life of the component; entries that change are put in anew.
  useEffect(() => {
    const container = frame.current;
    if (!container) return;
    try {
      const created = playerFactory()(
        container,
        { controls: true },
        {
          onReady: () => playback.current?.onReady(),
          onState: (state) => playback.current?.onState(state),
          onError: (code) => code === 'player_script_failed' && setFailed(true),
        },
      );
      player.current = created;
      playback.current = new PlaylistPlayback(created, owner.current);
      playback.current.update(owner.current);
    } catch {
      setFailed(true);
    }
    return () => {
      playback.current?.dispose();
      player.current?.destroy();
      playback.current = null;
      player.current = null;
    };
  }, []);

  useEffect(() => {
    playback.current?.update(owner.current);
  }, [props.entries, props.index, props.playing]);

  const entry = props.entries[props.index];
  const cues = useCaptions(entry?.youtubeVideoId);
  useEffect(() => {
    let frameId = 0;
    const step = () => {
      playback.current?.tick();
      setLine(activeCaption(cues, player.current?.currentTime() ?? Number.NaN));
      frameId = requestAnimationFrame(step);
    };
    frameId = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frameId);
  }, [cues]);

  useEffect(() => {
    const follow = () => setFull(document.fullscreenElement !== null && document.fullscreenElement === box.current);
    document.addEventListener('fullscreenchange', follow);
    return () => document.removeEventListener('fullscreenchange', follow);
  }, []);

  const toggleFullscreen = async () => {
    if (full || isPageFullscreen()) {
      await leaveFullscreen();
      setFull(false);
    } else if (await enterFullscreen(box.current)) {
      setFull(true);
    }
  };

  const { autoFullscreen } = props;
  useEffect(() => {
    if (!autoFullscreen) return;
    let tries = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = async () => {
      if (isPageFullscreen() || tries++ >= FULLSCREEN_TRIES) return;
      if (await enterFullscreen(box.current)) {
        setFull(true);
        return;
      }
      timer = setTimeout(() => void attempt(), FULLSCREEN_EVERY_MS);
    };
    const first = requestAnimationFrame(() => void attempt());
    return () => {
      cancelAnimationFrame(first);
      clearTimeout(timer);
    };
  }, [autoFullscreen]);

  const className = ['video-player', props.inline ? 'video-player--inline' : '', full ? 'video-player--full' : '']
    .filter(Boolean)
    .join(' ');
  return (
    <div className={className} data-testid="video-player" data-index={props.index} data-playing={props.playing}>
      <div className="video-player__box" ref={box}>
        <div className="video-player__frame-host" ref={frame} />
        {line && (
          <p className="video-player__caption" aria-live="polite">
            {line}
          </p>
        )}
        <button
          type="button"
          className="video-player__fullscreen"
          aria-label={full ? t('playlists.exitFullscreen') : t('playlists.fullscreen')}
          title={full ? t('playlists.exitFullscreen') : t('playlists.fullscreen')}
          onClick={() => void toggleFullscreen()}
        >
          {full ? '⤡' : '⤢'}
        </button>
        {props.extra}
      </div>
      {failed && (
        <p className="video-player__error error-text" role="alert">
          {t('playlists.playerLoadFailed')}
        </p>
      )}
    </div>
  );
}
