// The presenter view: the current and the next slide with the controls that drive the projector.
import { useEffect, useState } from 'react';
import { useTranslate } from '../i18n';
import { SlideView } from '../slides';
import type { SlideEntry } from '../presentation';
import { readSessionRecord, type SessionRecord } from './record';
import { useSlideshowController, type SlideshowController } from './useSlideshowController';
import './slideshow.css';

export function PresenterScreen({ sessionId }: { readonly sessionId: string }) {
  const t = useTranslate();
  const [record] = useState(() => readSessionRecord(sessionId));
  if (!record) return <div className="slideshow slideshow--message">{t('bulletin.slideShowSessionExpired')}</div>;
  return <PresenterView sessionId={sessionId} record={record} />;
}

function Frame({
  show,
  slide,
  entry,
  caption,
}: {
  readonly show: SlideshowController;
  readonly slide: number;
  readonly entry: SlideEntry | undefined;
  readonly caption: string;
}) {
  const t = useTranslate();
  let body;
  if (show.deckLoading) body = <div className="slideshow__spinner" />;
  else if (show.deckError || !entry)
    body = <p className="slideshow__message">{t('bulletin.previewUnavailableHint')}</p>;
  else body = <SlideView slide={entry} pptx={show.deck} />;
  return (
    <figure className="presenter__frame" data-slide={slide}>
      <figcaption>{caption}</figcaption>
      {body}
    </figure>
  );
}

function PresenterView({ sessionId, record }: { readonly sessionId: string; readonly record: SessionRecord }) {
  const t = useTranslate();
  const show = useSlideshowController(sessionId, 'presenter', record);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.key;
      const handled = (action: () => void) => {
        event.preventDefault();
        action();
      };
      if ((event.ctrlKey || event.metaKey) && key === 'ArrowRight' && show.inLyricsRun) handled(show.leaveLyricsRun);
      else if (key === 'ArrowRight' || key === 'PageDown' || key === ' ') handled(show.goNext);
      else if (key === 'ArrowLeft' || key === 'PageUp') handled(show.goPrevious);
      else if (key === 'Escape') handled(show.endShow);
      else if (key === 'f' || key === 'F') handled(show.requestProjectorFullscreen);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [show]);

  return (
    <div className="slideshow presenter">
      <header className="presenter__header">
        <h1>{t('bulletin.slideShowPresenterTitle')}</h1>
        <p>{t('bulletin.slideShowPresenterHint')}</p>
      </header>
      <div className="presenter__frames">
        <Frame show={show} slide={show.current} entry={show.currentEntry} caption={t('bulletin.slideShowCurrent')} />
        {show.next === null ? (
          <figure className="presenter__frame">
            <figcaption>{t('bulletin.slideShowNext')}</figcaption>
            <p className="slideshow__message">{t('bulletin.slideShowNoNext')}</p>
          </figure>
        ) : (
          <Frame show={show} slide={show.next} entry={show.nextEntry} caption={t('bulletin.slideShowNext')} />
        )}
      </div>
      <div className="presenter__controls">
        <button
          type="button"
          aria-label={t('bulletin.slideShowPrev')}
          disabled={show.current <= 1}
          onClick={show.goPrevious}
        >
          ‹
        </button>
        <span>{t('bulletin.previewSlideCounter', { current: show.current, total: show.total })}</span>
        <button
          type="button"
          aria-label={t('bulletin.slideShowNext')}
          disabled={show.current >= show.total}
          onClick={show.goNext}
        >
          ›
        </button>
      </div>
      {show.inLyricsRun && (
        <p className="presenter__lyrics">
          {t('bulletin.worshipLyricsLocked')}{' '}
          <button type="button" onClick={show.leaveLyricsRun}>
            {t('bulletin.worshipLeaveLyrics')}
          </button>
        </p>
      )}
      <div className="presenter__actions">
        <button type="button" onClick={show.requestProjectorFullscreen}>
          {t('bulletin.slideShowProjectorFullscreen')}
        </button>
        <button type="button" onClick={show.endShow}>
          {t('bulletin.slideShowExit')}
        </button>
      </div>
      <p className="presenter__shortcuts">{t('bulletin.slideShowPresenterShortcuts')}</p>
    </div>
  );
}
