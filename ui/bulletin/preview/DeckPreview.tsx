// The right-hand column of the workspace: the deck the record produces, one section and one
// slide at a time. It follows the section chosen in the list; stepping past a section's
// last slide moves on to the next section and tells the workspace, so the list follows.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { sectionOfPosition, type BuildDeps } from '../../presentation';
import { preloadSlides, SlideView } from '../../slides';
import { useTranslate } from '../../i18n';
import { deckServiceDeps } from '../deck';
import { effectiveHiddenSections, flatSectionTree, type BulletinRecord } from '../record';
import {
  deckMetadata,
  sameMetadata,
  slidePathAt,
  themeAnnouncementSections,
  type DeckMetadata,
  type ShownDeck,
} from './deck';
import { orderPreviewSections } from './order';
import { isSectionUpdating, shownPreview, slideSequence, stepSlide } from './shown';
import { usePreviewDeck } from './usePreviewDeck';
import { lastLyricsSlide, PreviewStatus, SlideBadges } from './PreviewParts';
import './preview.css';

export interface RequestedSlide {
  readonly slide: number;
  /** Increased with every request, so asking for the same slide again moves there again. */
  readonly counter: number;
}

export interface DeckPreviewProps {
  readonly record: BulletinRecord;
  /** The service requests of the composition (the service's own unless given). */
  readonly deps?: BuildDeps;
  readonly selectedSection: string;
  /** Increased whenever the preview must jump to the selected section again. */
  readonly selectRequest: number;
  readonly requestedSlide?: RequestedSlide | null;
  readonly busySection: string | null;
  /** Increased when the worship playlist changed; the preview lands on the section again. */
  readonly playlistRefresh?: number;
  /** Increased when a stored file behind the deck changed without a change of the record. */
  readonly refreshRequest?: number;
  readonly narrow?: boolean;
  readonly onSectionVisible: (sectionId: string) => void;
  readonly onSlideChange?: (slide: number) => void;
  readonly onDeckMetadata?: (meta: DeckMetadata) => void;
  /** The deck now shown and the composition fingerprint it was built for (Present reuses it). */
  readonly onDeckShown?: (deck: ShownDeck) => void;
  /** Drawn over the first worship slide (the worship projection's play button). */
  readonly worshipPlay?: (slide: number) => ReactNode;
  /** Drawn over the first doxology slide (the embedded doxology player). */
  readonly doxologyPlayer?: (slide: number) => ReactNode;
}

const PLAYLIST_SETTLE_MS = [0, 120, 320];

export function DeckPreview(props: DeckPreviewProps) {
  const t = useTranslate();
  const { record, selectedSection } = props;
  // The slide the user or a request moved to; while set, it decides the section shown.
  const [moved, setMoved] = useState<number | null>(null);
  const [current, setCurrent] = useState(1);
  const selectedRef = useRef(selectedSection);
  selectedRef.current = selectedSection;

  const deps = useMemo(() => props.deps ?? deckServiceDeps(), [props.deps]);
  const { state, refresh } = usePreviewDeck(
    record,
    deps,
    (deck) => deck.plan.sections.find((s) => s.id === selectedRef.current)?.slides.slice(0, 2) ?? [1],
  );
  const plan = state.deck?.plan;
  const tree = useMemo(() => flatSectionTree(record), [record]);
  const treeIds = useMemo(() => new Set(tree.filter((e) => !e.groupOnly).map((e) => e.id)), [tree]);
  const sections = useMemo(
    () => (plan ? orderPreviewSections(plan, tree, themeAnnouncementSections(record)) : []),
    [plan, tree, record],
  );
  const hidden = useMemo(() => new Set(effectiveHiddenSections(record)), [record]);

  // Jumps to the first slide of the selected section: on every explicit selection, after
  // every rebuild, and (settling) after a playlist change.
  const jumpToSelected = () => {
    const first = plan?.sections.find((s) => s.id === selectedRef.current)?.slides[0];
    setMoved(null);
    if (first !== undefined) setCurrent(first);
  };
  const jumpRef = useRef(jumpToSelected);
  jumpRef.current = jumpToSelected;
  useEffect(() => jumpRef.current(), [props.selectRequest, state.settled]);
  useEffect(() => {
    if (!props.playlistRefresh) return;
    const timers = PLAYLIST_SETTLE_MS.map((ms) => setTimeout(() => jumpRef.current(), ms));
    return () => timers.forEach(clearTimeout);
  }, [props.playlistRefresh]);
  useEffect(() => {
    if (props.refreshRequest) refresh();
  }, [props.refreshRequest, refresh]);

  // A requested slide (cover editor, running slideshow) moves there and reports its section.
  const requested = props.requestedSlide;
  const onSectionVisible = useRef(props.onSectionVisible);
  onSectionVisible.current = props.onSectionVisible;
  useEffect(() => {
    if (!requested || !plan) return;
    if (!Number.isInteger(requested.slide) || requested.slide < 1 || requested.slide > plan.totalSlides) return;
    setCurrent(requested.slide);
    setMoved(requested.slide);
    const section = sectionOfPosition(requested.slide, plan);
    if (section) onSectionVisible.current(section);
    // Only a new request moves the preview, not a rebuild.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [requested?.counter, requested?.slide, !plan]);

  const shown = shownPreview({
    sections,
    selected: moved === null ? selectedSection : null,
    currentSlide: moved ?? current,
    treeIds,
  });
  const shownSlide = shown.kind === 'slide' ? shown.slide : null;

  const { onSlideChange, onDeckMetadata, onDeckShown } = props;
  useEffect(() => {
    if (state.deck && state.key !== undefined) onDeckShown?.({ fingerprint: state.key, bytes: state.deck.file.bytes });
  }, [state.deck, state.key, onDeckShown]);
  useEffect(() => {
    if (shownSlide !== null) onSlideChange?.(shownSlide);
  }, [shownSlide, onSlideChange]);
  const lastMeta = useRef<DeckMetadata | null>(null);
  useEffect(() => {
    if (!plan) return;
    const meta = deckMetadata(plan, record);
    if (sameMetadata(meta, lastMeta.current)) return;
    lastMeta.current = meta;
    onDeckMetadata?.(meta);
  }, [plan, record, onDeckMetadata]);

  // Reads the neighbours before they are asked for, so stepping paints at once.
  const file = state.deck?.file;
  useEffect(() => {
    if (!file || !plan || shownSlide === null) return;
    const sequence = slideSequence(sections);
    const at = sequence.indexOf(shownSlide);
    const near = [sequence[at + 1], sequence[at - 1], sequence[at + 2]].filter((n) => n !== undefined);
    const paths = near.map((n) => slidePathAt(plan, n)).filter((p) => p !== undefined);
    void preloadSlides(
      file,
      paths.map((p) => ({ slidePath: p })),
    );
  }, [file, plan, sections, shownSlide]);

  const step = (delta: -1 | 1) => {
    if (shown.kind !== 'slide') return;
    const next = stepSlide(sections, shown.slide, delta);
    if (!next) return;
    setCurrent(next.slide);
    setMoved(next.slide);
    if (next.section !== shown.section) props.onSectionVisible(next.section);
  };

  const total = slideSequence(sections).length;
  const className = ['deck-preview', props.narrow ? 'deck-preview--narrow' : ''].filter(Boolean).join(' ');
  if (!state.deck) {
    return (
      <div className={className}>
        <PreviewStatus loading={state.loading || !state.failed} failed={state.failed} />
      </div>
    );
  }
  const updating =
    shown.kind !== 'empty' &&
    isSectionUpdating({
      shown: shown.section,
      selected: selectedSection,
      busySection: props.busySection,
      rebuilding: state.loading,
      overrides: record.sectionPptxOverrides ?? {},
    });
  return (
    <div className={className} data-section={shown.kind === 'empty' ? '' : shown.section}>
      {state.failed && <PreviewStatus loading={false} failed />}
      {updating && (
        <p className="deck-preview__updating" role="status">
          <span className="spinner" aria-hidden="true" />
          {t('bulletin.sectionPreviewRefreshing')}
        </p>
      )}
      {shown.kind === 'placeholder' && (
        <p className="deck-preview__placeholder muted" data-testid="preview-placeholder">
          {t(shown.hint)}
        </p>
      )}
      {shown.kind === 'slide' && state.deck && (
        <div
          className={`deck-preview__slide${shown.section === selectedSection ? ' deck-preview__slide--selected' : ''}`}
          data-slide={shown.slide}
        >
          <SlideView slide={{ slidePath: slidePathAt(state.deck.plan, shown.slide)! }} pptx={state.deck.file} large />
          <SlideBadges
            slide={shown.slide}
            hidden={hidden.has(shown.section)}
            plan={state.deck.plan}
            lastLyrics={lastLyricsSlide(record, state.deck.plan)}
            worshipPlay={props.worshipPlay}
            doxologyPlayer={props.doxologyPlayer}
          />
        </div>
      )}
      {shown.kind !== 'empty' && (
        <nav className="deck-preview__nav">
          <button
            type="button"
            className="button"
            disabled={shown.kind !== 'slide' || shown.position <= 1}
            onClick={() => step(-1)}
          >
            {t('bulletin.previewPrev')}
          </button>
          <span className="deck-preview__counter" data-testid="preview-counter">
            {shown.kind === 'slide' ? t('bulletin.previewSlideCounter', { current: shown.position, total }) : ''}
          </span>
          <button
            type="button"
            className="button"
            disabled={shown.kind !== 'slide' || shown.position >= total}
            onClick={() => step(1)}
          >
            {t('bulletin.previewNext')}
          </button>
        </nav>
      )}
    </div>
  );
}
