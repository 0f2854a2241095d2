// The doxology over its slide: a thumbnail that plays the song, a dock to pause, resume or stop,
// and the player itself kept out of sight (only its sound matters here).
import { useMemo, useState } from 'react';
import { useTranslate } from '../i18n';
import { VideoPlaylistPlayer } from './player/VideoPlaylistPlayer';
import { Thumbnail } from './Thumbnail';
import './worship.css';

export function DoxologyPlayer({ videoId }: { readonly videoId: string }) {
  const t = useTranslate();
  const [opened, setOpened] = useState(false);
  const [playing, setPlaying] = useState(false);
  const entries = useMemo(
    () => [{ youtubeVideoId: videoId, title: t('bulletin.sections.doxology'), startSeconds: null, endSeconds: null }],
    [videoId, t],
  );
  if (!videoId) return null;
  const stop = () => {
    setPlaying(false);
    setOpened(false);
  };
  const label = playing ? t('bulletin.doxologySlidePause') : t('bulletin.doxologySlideTapPlay');
  return (
    <div className="doxology-player" data-testid="doxology-player">
      <button
        type="button"
        className="doxology-player__thumb"
        data-doxology-thumbnail
        aria-label={label}
        title={label}
        onClick={() => {
          if (playing) setPlaying(false);
          else {
            setOpened(true);
            setPlaying(true);
          }
        }}
      >
        <Thumbnail key={videoId} videoId={videoId} start="hqdefault" />
        <span className="doxology-player__badge" aria-hidden="true">
          {playing ? '❚❚' : '▶'}
        </span>
      </button>
      {(opened || playing) && (
        <div className="doxology-player__dock" data-worship-dock>
          <button type="button" className="button" onClick={() => setPlaying(!playing)}>
            {playing ? t('bulletin.doxologySlidePause') : t('bulletin.doxologySlideResume')}
          </button>
          <button type="button" className="button" onClick={stop}>
            {t('bulletin.doxologySlideStop')}
          </button>
        </div>
      )}
      {opened && (
        <div className="offscreen-player" aria-hidden="true">
          <VideoPlaylistPlayer
            entries={entries}
            index={0}
            playing={playing}
            inline
            onIndex={() => undefined}
            onPlaying={setPlaying}
            onNext={stop}
            onPrevious={() => undefined}
          />
        </div>
      )}
    </div>
  );
}
