// "Present": the menu that starts a show from the beginning or from the current slide, on the
// display chosen under "Project to" when there is more than one.
import { useEffect, useRef, useState } from 'react';
import { useTranslate } from '../i18n';
import { listDisplays, preselectDisplay, storeDisplayId, storedDisplayId, type DisplayDescriptor } from './displays';
import { startSlideshow, type ShowBulletin } from './start';
import './slideshow.css';
import { fromCurrentSlide } from './steps';

export interface LauncherMetadata {
  readonly totalSlides: number;
  readonly skipSlides: readonly number[];
  readonly doxologySlide: number | null;
  readonly worshipSlides: readonly number[];
}

export interface SlideshowLauncherProps {
  readonly bulletin: ShowBulletin & { readonly doxologyYoutubeVideoId?: string | null };
  readonly currentSlide: number;
  readonly sectionLabel: string | null;
  readonly metadata: LauncherMetadata | null;
  readonly defaultDoxologyVideoId: string;
  readonly disabled: boolean;
  readonly buildDeck: () => Promise<Uint8Array>;
  readonly onStarted: (sessionId: string) => void;
  readonly onAction?: () => void;
}

export function SlideshowLauncher(props: SlideshowLauncherProps) {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const [starting, setStarting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [displays, setDisplays] = useState<DisplayDescriptor[]>([]);
  const [chosen, setChosen] = useState<DisplayDescriptor | null>(null);
  const root = useRef<HTMLDivElement>(null);

  const meta = props.metadata;
  const total = meta?.totalSlides ?? 0;
  const skip = new Set(meta?.skipSlides ?? []);
  const fromSlide = fromCurrentSlide(props.currentSlide, Math.max(total, props.currentSlide, 1), skip);
  const fromLabel =
    props.sectionLabel && fromSlide === props.currentSlide
      ? t('bulletin.slideShowFromSection', { section: props.sectionLabel, slide: fromSlide })
      : t('bulletin.slideShowFromCurrent', { slide: fromSlide });

  useEffect(() => {
    if (!open) return;
    let live = true;
    void listDisplays().then((list) => {
      if (!live) return;
      setDisplays(list);
      setChosen(preselectDisplay(list, storedDisplayId()));
    });
    const onPointer = (e: PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      live = false;
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const start = async (firstSlide: number) => {
    setOpen(false);
    props.onAction?.();
    setStarting(true);
    setFailure(null);
    const result = await startSlideshow({
      bulletin: props.bulletin,
      firstSlide,
      totalSlides: total,
      skipSlides: meta?.skipSlides,
      doxologySlide: meta?.doxologySlide,
      doxologyVideoId: props.bulletin.doxologyYoutubeVideoId?.trim() || props.defaultDoxologyVideoId,
      worshipSlides: meta?.worshipSlides,
      display: displays.length > 1 ? chosen : null,
      buildDeck: props.buildDeck,
    });
    setStarting(false);
    if (result.ok) props.onStarted(result.sessionId);
    else
      setFailure(
        result.reason === 'pptx_build_failed'
          ? t('bulletin.previewUnavailableHint')
          : t('bulletin.slideShowPopupBlocked'),
      );
  };

  return (
    <div className="slideshow-launcher" ref={root}>
      <button
        type="button"
        className="button"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={props.disabled || starting}
        onClick={() => setOpen((o) => !o)}
      >
        {starting ? t('bulletin.slideShowStarting') : t('bulletin.startSlideShow')}
      </button>
      {open && (
        <div className="slideshow-launcher__menu" role="menu">
          <button type="button" role="menuitem" onClick={() => void start(1)}>
            {t('bulletin.slideShowFromStart')}
          </button>
          <button type="button" role="menuitem" onClick={() => void start(fromSlide)}>
            {fromLabel}
          </button>
          {displays.length > 1 && (
            <>
              <hr />
              <p className="slideshow-launcher__heading">{t('bulletin.slideShowDisplay')}</p>
              {displays.map((d) => (
                <button
                  key={d.id}
                  type="button"
                  role="menuitemradio"
                  aria-checked={chosen?.id === d.id}
                  onClick={() => {
                    setChosen(d);
                    storeDisplayId(d.id);
                  }}
                >
                  <span aria-hidden="true">{chosen?.id === d.id ? '✓' : ''}</span>{' '}
                  {[
                    `${d.label || t('bulletin.slideShowDisplayName', { n: d.index })} ${d.width} × ${d.height}`,
                    ...(d.primary ? [t('bulletin.slideShowDisplayPrimary')] : []),
                    ...(d.current ? [t('bulletin.slideShowDisplayCurrent')] : []),
                  ].join(' · ')}
                </button>
              ))}
            </>
          )}
        </div>
      )}
      {failure && (
        <p className="slideshow-launcher__error" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
