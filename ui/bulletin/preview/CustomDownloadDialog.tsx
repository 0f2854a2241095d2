// "Custom PPT download": the deck as it would be downloaded (hidden sections kept, so they can
// be ticked), one row per section with its slides, and a floating preview of the slide under
// the pointer. The slide pictures read for it are given back when the dialog closes.
import { useEffect, useMemo, useRef, useState } from 'react';
import { type MessageKey, useTranslate } from '../../i18n';
import { dropSlideModels, SlideView } from '../../slides';
import { deckAndPlan } from '../deck';
import { effectiveHiddenSections, flatSectionTree, type BulletinRecord } from '../record';
import type { BuiltDeck } from './builds';
import {
  customRows,
  HOVER_WIDTH,
  hoverPlacement,
  initialTicks,
  rowTickState,
  toggleRow,
  type CustomRow,
} from './customSelection';
import { slidePathAt } from './deck';
import { downloadErrorText } from './download';

export interface CustomDownloadProps {
  readonly record: BulletinRecord;
  readonly generating: boolean;
  /** Downloads the ticked slides; answers the error text, or null on success. */
  readonly download: (keep: readonly number[]) => Promise<string | null>;
  readonly onClose: () => void;
  /** The deck with its plan (the service's unless given). */
  readonly load?: (record: BulletinRecord) => Promise<BuiltDeck>;
}

type Loaded = { state: 'loading' } | { state: 'failed'; error: string } | { state: 'ready'; deck: BuiltDeck };

interface Hover {
  readonly slide: number;
  readonly left: number;
  readonly top: number;
}

export function CustomDownloadDialog(props: CustomDownloadProps) {
  const t = useTranslate();
  const { record, generating } = props;
  const ref = useRef<HTMLDialogElement>(null);
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  const [ticked, setTicked] = useState<Set<number>>(new Set());
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  const [hover, setHover] = useState<Hover | null>(null);
  const [error, setError] = useState<string | null>(null);
  const translate = (key: string, values?: Record<string, string | number>) => t(key as MessageKey, values);

  useEffect(() => {
    ref.current?.showModal();
  }, []);

  // The record as the dialog opened is what it offers; its deck is released when it closes.
  const [opened] = useState(record);
  const loadRef = useRef(props.load);
  useEffect(() => {
    let live = true;
    let deck: BuiltDeck | undefined;
    (loadRef.current ?? deckAndPlan)(opened).then(
      (built) => {
        deck = built;
        if (!live) return dropSlideModels(built.file);
        const hidden = new Set(effectiveHiddenSections(opened));
        setTicked(initialTicks(customRows(built.plan, flatSectionTree(opened), translate), hidden));
        setLoaded({ state: 'ready', deck: built });
      },
      (failure: unknown) => live && setLoaded({ state: 'failed', error: downloadErrorText(failure, translate) }),
    );
    return () => {
      live = false;
      // After the hover preview has let go of its slide, so that one is released too.
      if (deck) setTimeout(() => dropSlideModels(deck!.file), 0);
    };
    // translate reads the current language; the rows below are labelled again on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [opened]);

  const deck = loaded.state === 'ready' ? loaded.deck : null;
  const rows = useMemo(
    () => (deck ? customRows(deck.plan, flatSectionTree(opened), translate) : []),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [deck, opened, t],
  );
  const allSlides = rows.flatMap((r) => r.slides);

  const close = () => {
    if (!generating) props.onClose();
  };
  const confirm = async () => {
    const keep = allSlides.filter((n) => ticked.has(n));
    const failed = await props.download(keep);
    setError(failed);
    if (!failed) props.onClose();
  };

  const showHover = (slide: number, target: HTMLElement) => {
    const box = target.getBoundingClientRect();
    const at = hoverPlacement(box, { width: window.innerWidth, height: window.innerHeight });
    setHover({ slide, ...at });
  };

  return (
    <dialog
      ref={ref}
      className="custom-download"
      aria-labelledby="custom-download-title"
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
      onClick={(event) => event.target === ref.current && close()}
    >
      <header className="custom-download__header">
        <h2 id="custom-download-title">{t('bulletin.downloadPptxCustomTitle')}</h2>
        <button type="button" className="button button--ghost" aria-label={t('common.close')} onClick={close}>
          ×
        </button>
      </header>
      <p className="muted">{t('bulletin.downloadPptxCustomIntro')}</p>
      {loaded.state === 'loading' && (
        <p className="custom-download__status muted" role="status">
          <span className="spinner" aria-hidden="true" />
          {t('bulletin.downloadPptxLoadingPlan')}
        </p>
      )}
      {loaded.state === 'failed' && (
        <p className="error-text" role="alert">
          {loaded.error}
        </p>
      )}
      {deck && rows.length === 0 && <p className="muted">{t('bulletin.downloadPptxCustomEmpty')}</p>}
      {deck && rows.length > 0 && (
        <>
          <div className="cluster">
            <button type="button" className="button" onClick={() => setTicked(new Set(allSlides))}>
              {t('bulletin.downloadPptxSelectAll')}
            </button>
            <button type="button" className="button" onClick={() => setTicked(new Set())}>
              {t('bulletin.downloadPptxSelectNone')}
            </button>
          </div>
          <ul className="custom-download__rows" onMouseLeave={() => setHover(null)}>
            {rows.map((row) => (
              <SectionRow
                key={row.id}
                row={row}
                ticked={ticked}
                expanded={!collapsed.has(row.id)}
                onExpand={() => setCollapsed((c) => toggled(c, row.id))}
                onTickRow={() => setTicked(toggleRow(row, ticked))}
                onTickSlide={(n) => setTicked(toggled(ticked, n))}
                onHover={showHover}
                onLeave={() => setHover(null)}
              />
            ))}
          </ul>
        </>
      )}
      {error && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
      <footer className="custom-download__footer cluster">
        <button type="button" className="button" disabled={generating} onClick={close}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          className="button button--primary"
          disabled={!deck || generating || ticked.size === 0}
          onClick={() => void confirm()}
        >
          {generating ? t('bulletin.generating') : t('bulletin.downloadPptxConfirm')}
        </button>
      </footer>
      {hover && deck && (
        <div className="custom-download__hover" style={{ left: hover.left, top: hover.top, width: HOVER_WIDTH }}>
          <SlideView
            slide={{ slidePath: slidePathAt(deck.plan, hover.slide) ?? '' }}
            pptx={deck.file}
            caption={t('bulletin.downloadPptxSlideLabel', { n: hover.slide })}
          />
        </div>
      )}
    </dialog>
  );
}

function toggled<T>(set: ReadonlySet<T>, value: T): Set<T> {
  const next = new Set(set);
  if (next.has(value)) next.delete(value);
  else next.add(value);
  return next;
}

function SectionRow(props: {
  readonly row: CustomRow;
  readonly ticked: ReadonlySet<number>;
  readonly expanded: boolean;
  readonly onExpand: () => void;
  readonly onTickRow: () => void;
  readonly onTickSlide: (n: number) => void;
  readonly onHover: (slide: number, target: HTMLElement) => void;
  readonly onLeave: () => void;
}) {
  const t = useTranslate();
  const { row, ticked, expanded } = props;
  const state = rowTickState(row, ticked);
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === 'some';
  }, [state]);
  return (
    <li className="custom-download__row" data-section={row.id}>
      <div className="custom-download__section">
        <button
          type="button"
          className="button button--ghost custom-download__toggle"
          aria-expanded={expanded}
          aria-label={t(expanded ? 'bulletin.downloadPptxCollapse' : 'bulletin.downloadPptxExpand')}
          onClick={props.onExpand}
        >
          {expanded ? '▾' : '▸'}
        </button>
        <label>
          <input ref={box} type="checkbox" checked={state === 'all'} onChange={props.onTickRow} />
          {row.label}
        </label>
      </div>
      {expanded && (
        <ul className="custom-download__slides">
          {row.slides.map((n) => (
            <li key={n} onMouseEnter={(event) => props.onHover(n, event.currentTarget)} onMouseLeave={props.onLeave}>
              <label>
                <input type="checkbox" checked={ticked.has(n)} onChange={() => props.onTickSlide(n)} />
                {t('bulletin.downloadPptxSlideLabel', { n })}
              </label>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}
