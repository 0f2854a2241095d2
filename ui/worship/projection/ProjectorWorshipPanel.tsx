// The worship music on the projector's worship slides: the video over the slide (playlist only)
// or the sound under the lyrics with a small dock. It stays mounted while the show moves between
// worship slides, so the music does not stop when a slide changes.
import { useState } from 'react';
import { useTranslate } from '../../i18n';
import type { PlaybackEntry } from '../playback';
import { VideoPlaylistPlayer } from '../player/VideoPlaylistPlayer';
import '../worship.css';

export function ProjectorWorshipPanel({
  worship,
}: {
  readonly worship: { readonly mode: string; readonly items: readonly PlaybackEntry[] };
}) {
  const t = useTranslate();
  const [index, setIndex] = useState(0);
  const [playing, setPlaying] = useState(false);
  const [started, setStarted] = useState(false);
  const { items } = worship;
  if (items.length === 0) return null;
  const canPrev = index > 0;
  const canNext = index + 1 < items.length;
  const player = (
    <VideoPlaylistPlayer
      entries={items}
      index={index}
      playing={playing}
      inline
      onIndex={setIndex}
      onPlaying={(p) => {
        setPlaying(p);
        if (p) setStarted(true);
      }}
      onNext={() => (canNext ? setIndex(index + 1) : setPlaying(false))}
      onPrevious={() => canPrev && setIndex(index - 1)}
    />
  );
  if (worship.mode === 'youtube') {
    return (
      <div className="projector-worship projector-worship--video" data-testid="projector-worship">
        {player}
        {!started && (
          <button
            type="button"
            className="projector-worship__start button button--primary"
            onClick={() => {
              setStarted(true);
              setPlaying(true);
            }}
          >
            {t('bulletin.worshipProjectorStart')}
          </button>
        )}
      </div>
    );
  }
  return (
    <div className="projector-worship" data-testid="projector-worship">
      <div className="offscreen-player" aria-hidden="true">
        {player}
      </div>
      <div className="worship-dock projector-worship__dock" data-worship-dock>
        <span>
          {t('bulletin.worshipMusicNowPlaying', { n: index + 1, total: items.length, title: items[index].title })}
        </span>
        <button type="button" className="button" disabled={!canPrev} onClick={() => setIndex(index - 1)}>
          {t('bulletin.worshipMusicPrev')}
        </button>
        <button
          type="button"
          className="button"
          onClick={() => {
            setPlaying(!playing);
            setStarted(true);
          }}
        >
          {playing ? t('bulletin.worshipMusicPause') : t('bulletin.worshipMusicPlay')}
        </button>
        <button type="button" className="button" disabled={!canNext} onClick={() => setIndex(index + 1)}>
          {t('bulletin.worshipMusicNext')}
        </button>
      </div>
    </div>
  );
}
