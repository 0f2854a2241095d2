// The slide editor: one presentation package edited in place. Slides on the left, the current
// slide on the canvas, menus and the formatting toolbar above, the state below. Edits stay in
// the entry list until Save writes them into the package for the host (or a merge job).
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import type { PptxFile } from '../../presentation';
import { SlideView } from '../SlideView';
import { TEXT_PENDING_EVENT } from '../TextEditor';
import { editorActions } from './actions';
import { EditorMenuBar, type ViewState } from './EditorMenuBar';
import { EditorStatus } from './EditorStatus';
import { EditorToolbar } from './EditorToolbar';
import { FindDialog } from './FindDialog';
import { SelectionPane } from './SelectionPane';
import { EditorSession } from './session';
import { SlidePane } from './SlidePane';
import { useEditorKeys } from './useEditorKeys';
import { useSkipSlides } from './useSkipSlides';
import {
  addSlideWithLayout,
  applyLayout,
  discardSession,
  editedPackage,
  insertLink,
  insertPicture,
  saveSession,
} from './working';
import './editor.css';

export interface SlideEditorProps {
  /** The package's bytes, or its address. */
  readonly source: Uint8Array | string;
  readonly title: string;
  readonly jobId?: string;
  readonly onSave?: (file: PptxFile) => Promise<void>;
  readonly onSaved?: () => void;
  readonly onSaveStart?: () => void;
  readonly onSaveEnd?: () => void;
  /** Receives the package with every edit so far (saved or not) to download. */
  readonly onDownload?: (file: PptxFile) => Promise<void>;
  readonly onRestoreTemplate?: () => void;
  readonly onUploadReplace?: () => void;
  readonly onClose?: () => void;
  /** No adding, duplicating, skipping or reordering slides. */
  readonly lockStructure?: boolean;
  /** Something outside the editor is running (upload, restore): its buttons wait. */
  readonly hostBusy?: boolean;
}

export function SlideEditor(props: SlideEditorProps) {
  const t = useTranslate();
  const session = useMemo(
    () =>
      new EditorSession({
        newTextBox: t('ppt.ribbon.newTextBoxText'),
        wordArt: t('ppt.ribbon.wordArtText'),
        footer: t('ppt.ribbon.footerText'),
        pastedSuffix: t('ppt.ribbon.pastedSuffix'),
      }),
    // One session per mounted editor; the texts are those of the language it opened in.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  const s = useSyncExternalStore(session.subscribe, session.getState);
  const [view, setViewState] = useState<ViewState>({
    grid: false,
    guides: false,
    ruler: false,
    zoom: 100,
    selectionPane: false,
  });
  const [find, setFind] = useState<{ replace: boolean } | null>(null);
  const [downloading, setDownloading] = useState(false);
  const picture = useRef<HTMLInputElement>(null);
  const setView = (change: Partial<ViewState>) => setViewState((v) => ({ ...v, ...change }));
  const locked = !!props.lockStructure;
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    void session.load(props.source);
  }, [session, props.source]);

  useEffect(() => {
    const pending = (event: Event) => session.set({ textPending: !!(event as CustomEvent<boolean>).detail });
    window.addEventListener(TEXT_PENDING_EVENT, pending);
    return () => window.removeEventListener(TEXT_PENDING_EVENT, pending);
  }, [session]);

  const save = () =>
    void saveSession(session, {
      jobId: latest.current.jobId,
      onSave: latest.current.onSave,
      onSaved: () => latest.current.onSaved?.(),
      onSaveStart: () => latest.current.onSaveStart?.(),
      onSaveEnd: () => latest.current.onSaveEnd?.(),
    });
  const skip = useSkipSlides(session, locked);
  const dirty = session.dirty;
  const actions = editorActions({
    session,
    locked,
    dirty,
    save,
    discard: () => discardSession(session),
    skipSlide: skip.current,
    openFind: (replace) => setFind({ replace }),
    pickPicture: () => picture.current?.click(),
    askLink: () => {
      const address = window.prompt(t('ppt.linkPrompt'), 'https://')?.trim();
      if (address && address !== 'https://') void insertLink(session, address);
    },
  });
  useEditorKeys(session, { enabled: !s.loading, locked, actions, skipSlides: skip.fromKeyboard });

  const busy = s.saving || !!props.hostBusy;
  const entry = session.current;
  const failure = s.failure && messageForFailure(s.failure.error, s.failure.code, (key) => t(key as MessageKey));

  return (
    <div className="slide-editor" aria-busy={s.loading || s.saving}>
      <header className="slide-editor__header">
        <h2>{props.title}</h2>
        <div className="cluster">
          {props.onUploadReplace && (
            <button type="button" className="button" disabled={busy} onClick={props.onUploadReplace}>
              {t('bulletin.editSlidesReplaceUploadShort')}
            </button>
          )}
          <button
            type="button"
            className="button button--primary"
            disabled={!actions.save.enabled || busy}
            onClick={save}
          >
            {t(s.saving ? 'preview.saving' : 'slides.save')}
          </button>
          {props.onDownload && (
            <button
              type="button"
              className="button"
              disabled={busy || downloading}
              onClick={() => {
                setDownloading(true);
                void editedPackage(session)
                  .then((file) => latest.current.onDownload?.(file))
                  .catch((error: unknown) => session.set({ failure: { error, code: 'download_failed' } }))
                  .finally(() => setDownloading(false));
              }}
            >
              {t(downloading ? 'library.downloading' : 'slides.download')}
            </button>
          )}
          {props.onRestoreTemplate && (
            <button
              type="button"
              className="button"
              title={t('bulletin.editSlidesResetHint')}
              disabled={busy}
              onClick={props.onRestoreTemplate}
            >
              {t('bulletin.editSlidesReset')}
            </button>
          )}
          {props.onClose && (
            <button type="button" className="button button--quiet" disabled={s.saving} onClick={props.onClose}>
              {t('common.close')}
            </button>
          )}
        </div>
      </header>
      <EditorMenuBar
        actions={actions}
        view={view}
        setView={setView}
        layouts={s.layouts}
        currentLayout={entry && !entry.isNew ? s.slideLayouts.get(entry.slidePath) : undefined}
        addWithLayout={
          !locked && !busy && session.canEditElements ? (path) => void addSlideWithLayout(session, path) : undefined
        }
        applyLayout={!busy && session.canEditElements ? (path) => void applyLayout(session, path) : undefined}
        uploadReplace={props.onUploadReplace}
        busy={busy}
      />
      <EditorToolbar
        session={session}
        actions={actions}
        selectionPane={view.selectionPane}
        toggleSelectionPane={() => setView({ selectionPane: !view.selectionPane })}
      />
      {failure && (
        <p className="slide-editor__error" role="alert">
          {failure}
        </p>
      )}
      <div className="slide-editor__body">
        <SlidePane session={session} locked={locked} />
        <div className="slide-editor__canvas" data-ruler={view.ruler || undefined}>
          <div style={{ width: `${view.zoom}%` }}>
            {s.loading ? (
              <SlideView loading large />
            ) : (
              <SlideView
                slide={entry}
                pptx={s.workingCopy?.bytes}
                large
                editable={session.canEditElements && !s.saving}
                slideXmlOverride={entry?.slideXmlOverride}
                shapeTextOverrides={entry?.shapeTextOverrides}
                selectedElementId={s.selected}
                showGrid={view.grid}
                showGuides={view.guides}
                onSelectElement={(id) => session.selectElement(id ?? null)}
                onTextSelectionChange={(range) => session.setTextRange(range ?? null)}
                onShapeTextChange={(index, change) => session.setShapeText(index, change.text)}
                onMoveElement={(id, dx, dy) => {
                  session.selectElement(id);
                  session.command({ type: 'move', dxPct: dx, dyPct: dy });
                }}
                onResizeElement={(id, box) => {
                  session.selectElement(id);
                  session.command({ type: 'resize', box });
                }}
              />
            )}
          </div>
        </div>
        {view.selectionPane && <SelectionPane session={session} />}
      </div>
      {find && <FindDialog session={session} replace={find.replace} onClose={() => setFind(null)} />}
      <EditorStatus session={session} dirty={dirty} locked={locked} onSkipBatch={skip.batch} />
      {s.saving && (
        <div className="slide-editor__saving" role="status">
          <span className="spinner" aria-hidden="true" /> {t('preview.saving')}
        </div>
      )}
      <input
        ref={picture}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) void insertPicture(session, file);
        }}
      />
    </div>
  );
}
