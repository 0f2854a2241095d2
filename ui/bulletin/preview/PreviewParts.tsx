// Small pieces of the preview: its loading and failure lines, and what stands on a slide
// (hidden badge, the worship and doxology players' places, the last-lyrics marker).
import type { ReactNode } from 'react';
import { revealSavedFile } from '../../api';
import { firstSlideOfSection, firstWorshipSlide, worshipSlides, type DeckPlan } from '../../presentation';
import { useTranslate } from '../../i18n';
import type { BulletinRecord } from '../record';

const LYRICS_MODES = new Set(['ppt', 'ppt_youtube']);

/** The last worship slide when the worship shows a lyrics presentation, else undefined. */
export function lastLyricsSlide(record: BulletinRecord, plan: DeckPlan): number | undefined {
  if (!LYRICS_MODES.has(record.worshipPresentationMode) || !record.worshipLyricsPptxBlobId) return undefined;
  return worshipSlides(plan).at(-1);
}

export function PreviewStatus({ loading, failed }: { readonly loading: boolean; readonly failed: boolean }) {
  const t = useTranslate();
  if (failed) {
    return (
      <p className="deck-preview__failed error-text" role="alert">
        {t('bulletin.previewUnavailableHint')}
      </p>
    );
  }
  if (!loading) return null;
  return (
    <p className="deck-preview__loading muted" role="status">
      <span className="spinner" aria-hidden="true" />
      {t('bulletin.previewPlanLoading')}
    </p>
  );
}

export function SlideBadges(props: {
  readonly slide: number;
  readonly hidden: boolean;
  readonly plan: DeckPlan;
  readonly lastLyrics: number | undefined;
  readonly worshipPlay?: (slide: number) => ReactNode;
  readonly doxologyPlayer?: (slide: number) => ReactNode;
}) {
  const t = useTranslate();
  const { slide, plan } = props;
  return (
    <>
      {props.hidden && (
        <span className="deck-preview__badge" data-testid="preview-hidden-badge">
          {t('bulletin.previewHiddenSlideBadge')}
        </span>
      )}
      {slide === firstWorshipSlide(plan) && props.worshipPlay && (
        <div className="deck-preview__slot deck-preview__slot--worship">{props.worshipPlay(slide)}</div>
      )}
      {slide === firstSlideOfSection('doxology', plan) && props.doxologyPlayer && (
        <div className="deck-preview__slot deck-preview__slot--doxology">{props.doxologyPlayer(slide)}</div>
      )}
      {!props.hidden && slide === props.lastLyrics && (
        <p className="deck-preview__marker muted">{t('bulletin.worshipLastLyricsSlide')}</p>
      )}
    </>
  );
}

/** Shows a saved download in the system's file manager. */
export function RevealButton({ path }: { readonly path: string }) {
  const t = useTranslate();
  return (
    <button type="button" className="button button--ghost reveal-download" onClick={() => void revealSavedFile(path)}>
      {t('bulletin.revealDownload')}
    </button>
  );
}
