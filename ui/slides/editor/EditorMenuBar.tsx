// The menu bar: File, Edit, View, Insert, Format and Slide, each a list of the named actions.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslate, type MessageKey } from '../../i18n';
import { RIBBON_ATTRIBUTE } from '../TextEditor';
import { SYMBOLS, type Action } from './actions';
import type { Layout } from './package';

export interface ViewState {
  grid: boolean;
  guides: boolean;
  ruler: boolean;
  zoom: number;
  selectionPane: boolean;
}

interface Props {
  readonly actions: Record<string, Action>;
  readonly view: ViewState;
  readonly setView: (change: Partial<ViewState>) => void;
  readonly layouts: readonly Layout[];
  /** The layout of the current slide, checked in the list. */
  readonly currentLayout?: string;
  /** A new slide after the current one, laid out by the layout; absent when not allowed now. */
  readonly addWithLayout?: (layoutPath: string) => void;
  /** The current slide laid out anew; absent when not allowed now. */
  readonly applyLayout?: (layoutPath: string) => void;
  readonly uploadReplace?: () => void;
  readonly busy: boolean;
}

const ZOOMS = [50, 75, 100, 125, 150, 200];

function Menu({ label, children }: { label: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const close = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('pointerdown', close);
    return () => window.removeEventListener('pointerdown', close);
  }, [open]);
  return (
    <div
      className="slide-editor__menu"
      ref={root}
      onClick={(e) => (e.target as HTMLElement).closest('[role=menuitem]') && setOpen(false)}
    >
      <button
        type="button"
        className="slide-editor__menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        // The text being typed into keeps its focus and its chosen stretch.
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => setOpen(!open)}
      >
        {label}
      </button>
      {open && (
        <div className="slide-editor__menu-list" role="menu" aria-label={label}>
          {children}
        </div>
      )}
    </div>
  );
}

export function EditorMenuBar(props: Props) {
  const { actions, view, setView, layouts, uploadReplace, busy } = props;
  const t = useTranslate();
  const item = (name: string) => {
    const a = actions[name];
    return (
      <button
        key={name}
        type="button"
        role="menuitem"
        disabled={!a.enabled}
        onMouseDown={(event) => event.preventDefault()}
        onClick={a.run}
      >
        {t(a.label)}
      </button>
    );
  };
  const check = (label: MessageKey, on: boolean, toggle: () => void) => (
    <button type="button" role="menuitemcheckbox" aria-checked={on} onClick={toggle}>
      <span className="slide-editor__check-mark" aria-hidden="true">
        {on ? '✓' : ''}
      </span>
      {t(label)}
    </button>
  );
  return (
    <div className="slide-editor__menubar" role="menubar" {...{ [RIBBON_ATTRIBUTE]: '' }}>
      <Menu label={t('ppt.ribbon.file')}>
        {actions.save.enabled && item('save')}
        {actions.discard.enabled && item('discard')}
        {uploadReplace && (
          <button type="button" role="menuitem" disabled={busy} onClick={uploadReplace}>
            {t('bulletin.editSlidesReplaceUploadShort')}
          </button>
        )}
      </Menu>
      <Menu label={t('ppt.ribbon.edit')}>
        {['undo', 'redo', 'cut', 'copy', 'paste', 'find', 'replace', 'clearFormatting'].map(item)}
      </Menu>
      <Menu label={t('ppt.ribbon.view')}>
        {check('ppt.ribbon.gridlines', view.grid, () => setView({ grid: !view.grid }))}
        {check('ppt.ribbon.guides', view.guides, () => setView({ guides: !view.guides }))}
        {check('ppt.ribbon.ruler', view.ruler, () => setView({ ruler: !view.ruler }))}
        <button type="button" role="menuitem" onClick={() => setView({ zoom: 100 })}>
          {t('ppt.ribbon.fitToWindow')}
        </button>
        {ZOOMS.map((percent) => (
          <button
            key={percent}
            type="button"
            role="menuitemradio"
            aria-checked={view.zoom === percent}
            onClick={() => setView({ zoom: percent })}
          >
            {t('ppt.ribbon.zoom', { percent })}
          </button>
        ))}
        {check('ppt.ribbon.selectionPane', view.selectionPane, () => setView({ selectionPane: !view.selectionPane }))}
      </Menu>
      <Menu label={t('ppt.ribbon.insert')}>
        {[
          'insertTextBox',
          'insertWordArt',
          'insertPicture',
          'insertLink',
          'insertSlideNumber',
          'insertDateTime',
          'insertHeaderFooter',
        ].map(item)}
        <span className="slide-editor__menu-heading">{t('ppt.ribbon.symbol')}</span>
        <div className="slide-editor__symbols">
          {SYMBOLS.map((symbol) => {
            const a = actions[`symbol:${symbol}`];
            return (
              <button
                key={symbol}
                type="button"
                role="menuitem"
                aria-label={`${t(a.label)} ${symbol}`}
                disabled={!a.enabled}
                onMouseDown={(event) => event.preventDefault()}
                onClick={a.run}
              >
                {symbol}
              </button>
            );
          })}
        </div>
      </Menu>
      <Menu label={t('ppt.ribbon.format')}>
        {['bold', 'italic', 'underline', 'clearFormatting', 'bringToFront', 'sendToBack'].map(item)}
        <span className="slide-editor__menu-heading">{t('ppt.ribbon.alignToSlide')}</span>
        {[
          'alignSlideLeft',
          'alignSlideCenter',
          'alignSlideRight',
          'alignSlideTop',
          'alignSlideMiddle',
          'alignSlideBottom',
        ].map(item)}
      </Menu>
      <Menu label={t('ppt.ribbon.slide')}>
        {['newSlide', 'duplicateSlide', 'deleteSlide', 'resetSlide'].map(item)}
        {layouts.length > 0 && (
          <>
            <span className="slide-editor__menu-heading">{t('ppt.ribbon.newSlideWithLayout')}</span>
            {layouts.map((layout) => (
              <button
                key={layout.path}
                type="button"
                role="menuitem"
                disabled={!props.addWithLayout}
                onClick={() => props.addWithLayout?.(layout.path)}
              >
                {layout.name}
              </button>
            ))}
            <span className="slide-editor__menu-heading">{t('ppt.ribbon.applyLayout')}</span>
            {layouts.map((layout) => (
              <button
                key={layout.path}
                type="button"
                role="menuitemradio"
                aria-checked={layout.path === props.currentLayout}
                disabled={!props.applyLayout}
                onClick={() => props.applyLayout?.(layout.path)}
              >
                <span className="slide-editor__check-mark" aria-hidden="true">
                  {layout.path === props.currentLayout ? '✓' : ''}
                </span>
                {layout.name}
              </button>
            ))}
          </>
        )}
      </Menu>
    </div>
  );
}
