// What the workspace mounts for the worship projection: the play button for the first worship
// slide of the preview, and the view itself, rendered apart from the slide.
import type { ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import { useWorshipProjection, type ProjectionInputs } from './useWorshipProjection';
import { WorshipView } from './WorshipView';
import '../worship.css';

export function useWorshipProjectionParts(inputs: ProjectionInputs): {
  readonly playButton: () => ReactNode;
  readonly view: ReactNode;
} {
  const p = useWorshipProjection(inputs);
  const playButton = () => <PlayButton projection={p} lyricsBlobId={inputs.lyricsBlobId} />;
  const view = p.open ? (
    <WorshipView
      viewMode={p.viewMode}
      entries={p.entries}
      queue={p.queue}
      videoAllowed={p.videoAllowed}
      lyricsAllowed={p.lyricsAllowed}
      lyricsRequired={p.lyricsRequired}
      lyricsBlobId={inputs.lyricsBlobId}
      setViewMode={p.setViewMode}
      setQueue={p.setQueue}
      onClose={p.close}
    />
  ) : null;
  return { playButton, view };
}

function PlayButton(props: {
  readonly projection: ReturnType<typeof useWorshipProjection>;
  readonly lyricsBlobId: string | null;
}) {
  const t = useTranslate();
  const p = props.projection;
  return (
    <div className="worship-slot" data-testid="worship-slot">
      {p.playable && !p.open && (
        <button
          type="button"
          className="worship-slot__play"
          aria-label={t('bulletin.worshipSlideTapPlay')}
          title={t('bulletin.worshipSlideTapPlay')}
          onClick={p.start}
        >
          ▶
        </button>
      )}
      {p.mode === 'ppt' && !props.lyricsBlobId && (
        <div className="worship-dock">
          <span>{t('bulletin.worshipLyricsPptxEmpty')}</span>
        </div>
      )}
    </div>
  );
}
