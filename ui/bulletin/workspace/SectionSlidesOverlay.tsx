// "Edit section": one section's slides as their own presentation over the workspace. Texts are
// typed on the slide; saving stores the package, hands the new record to the workspace and
// tells the other windows. A file can replace the section, and the template can be restored.
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageForFailure } from '../../api';
import { type MessageKey, useTranslate } from '../../i18n';
import {
  applyShapeTextEditsToPptx,
  parsePptxSlidesDetailed,
  resetSection,
  saveSectionDeck,
  sectionDeckLabel,
  storedPackageId,
  uploadSectionPackage,
  type ShapeTextOverride,
  type SlideEntry,
} from '../../presentation';
import { FLUSH_TEXT_EVENT, SlideThumbnail, SlideView } from '../../slides';
import { sectionDeck, sectionStoreDeps } from '../deck';
import type { BulletinRecord } from '../record';
import type { WorkspaceController } from './controller';
import { sectionNames, sectionWrite } from './editing';
import { announceSectionSaved } from './messages';

type Phase = 'building' | 'uploading' | 'resetting' | 'ready' | 'failed';
type TextEdits = Record<string, Record<number, ShapeTextOverride>>;

const SPINNER: Partial<Record<Phase, MessageKey>> = {
  building: 'preview.converting',
  uploading: 'bulletin.editSlidesUploading',
  resetting: 'bulletin.editSlidesResetting',
};

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName));
}

const hasStoredPackage = (b: BulletinRecord, sectionId: string) =>
  !!storedPackageId(b, sectionId) || (sectionId === 'message' && !!b.sectionPptxOverrides?.message_title);

export function SectionSlidesOverlay(props: {
  readonly controller: WorkspaceController;
  readonly sectionId: string;
  readonly onClose: () => void;
}) {
  const { controller, sectionId, onClose } = props;
  const t = useTranslate();
  const record = controller.getState().record;
  const label = record ? sectionDeckLabel(record, sectionId, sectionNames(record, t)) : sectionId;
  const [phase, setPhase] = useState<Phase>('building');
  const [error, setError] = useState<string | null>(null);
  const [deck, setDeck] = useState<Uint8Array | null>(null);
  const [entries, setEntries] = useState<SlideEntry[]>([]);
  const [current, setCurrent] = useState(0);
  const [shape, setShape] = useState<number | null>(null);
  const [saving, setSaving] = useState(false);
  const [build, setBuild] = useState({ generation: 0, ignoreStored: false });
  // Typed texts are read when saving right after the editor commits, before React re-renders.
  const edits = useRef<TextEdits>({});
  const [, setEditCount] = useState(0);
  const picker = useRef<HTMLInputElement>(null);
  const busy = phase !== 'ready' && phase !== 'failed';

  useEffect(() => {
    const b = controller.getState().record;
    if (!b) return;
    let live = true;
    setPhase((p) => (p === 'ready' || p === 'failed' ? 'building' : p));
    sectionDeck(b, sectionId, label, { ignoreStored: build.ignoreStored })
      .then(async (file) => {
        const parsed = await parsePptxSlidesDetailed(file.bytes);
        if (!live) return;
        edits.current = {};
        setDeck(file.bytes);
        setEntries(parsed);
        setCurrent(0);
        setError(null);
        setPhase('ready');
      })
      .catch((e: unknown) => {
        if (!live) return;
        setError(messageForFailure(e, 'load_failed', (key) => t(key as MessageKey)));
        setPhase('failed');
      });
    return () => {
      live = false;
    };
    // A build runs on opening and after every upload or reset, not on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [build, sectionId]);

  const rebuild = (ignoreStored: boolean) => setBuild((b) => ({ generation: b.generation + 1, ignoreStored }));

  const failure = (e: unknown, code: string) => setError(messageForFailure(e, code, (key) => t(key as MessageKey)));

  const save = useCallback(async () => {
    if (!deck || saving || busy) return;
    window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
    setSaving(true);
    try {
      const withTexts = entries.map((e) => ({ ...e, shapeTextOverrides: edits.current[e.slidePath] }));
      const file = await applyShapeTextEditsToPptx(deck, withTexts);
      const next = await sectionWrite(controller, sectionId, 'upload_failed', t, (b, name) =>
        saveSectionDeck(b, sectionId, file.bytes, name, sectionStoreDeps()),
      );
      if (next) {
        announceSectionSaved({
          bulletinId: next.id,
          sectionId,
          sectionPptxOverrides: next.sectionPptxOverrides,
          ...(next.updatedAt ? { updatedAt: next.updatedAt } : {}),
        });
        controller.setSuccess('bulletin.editSlidesSaved');
      }
    } catch (e) {
      failure(e, 'upload_failed');
    } finally {
      setSaving(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [deck, entries, saving, busy, controller, sectionId, t]);

  const upload = async (file: File) => {
    setPhase('uploading');
    try {
      await sectionWrite(controller, sectionId, 'upload_failed', t, (b, name) =>
        uploadSectionPackage(b, sectionId, { name: file.name, data: file }, name, sectionStoreDeps()),
      );
      rebuild(false);
    } catch (e) {
      failure(e, 'upload_failed');
      setPhase(deck ? 'ready' : 'failed');
    }
  };

  const reset = async () => {
    setPhase('resetting');
    try {
      await sectionWrite(controller, sectionId, 'reset_failed', t, (b) =>
        resetSection(b, sectionId, sectionStoreDeps()),
      );
      rebuild(true);
    } catch (e) {
      failure(e, 'reset_failed');
      setPhase(deck ? 'ready' : 'failed');
    }
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
        event.preventDefault();
        void save();
      } else if (event.key === 'Escape' && !busy && !saving && !inTextField(event.target)) {
        onClose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [save, busy, saving, onClose]);

  useEffect(() => {
    if (!saving) return;
    const onLeave = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onLeave);
    return () => window.removeEventListener('beforeunload', onLeave);
  }, [saving]);

  const entry = entries[current];
  const title = t('bulletin.editSlidesSectionTitle', { section: label });
  const uploadLabel = t(
    sectionId === 'message' ? 'bulletin.editSlidesAppendUpload' : 'bulletin.editSlidesReplaceUpload',
  );
  const spinner = SPINNER[phase];

  return (
    <div className="section-slides" role="dialog" aria-modal="true" aria-label={title}>
      <header className="section-slides__header">
        <h2>{title}</h2>
        <div className="section-slides__actions">
          <button type="button" className="button" disabled={busy || saving} onClick={() => picker.current?.click()}>
            {uploadLabel}
          </button>
          {record && hasStoredPackage(record, sectionId) && (
            <button type="button" className="button" disabled={busy || saving} onClick={() => void reset()}>
              {t('bulletin.editSlidesReset')}
            </button>
          )}
          {phase === 'ready' && (
            <button type="button" className="button button--primary" disabled={saving} onClick={() => void save()}>
              {t(saving ? 'bulletin.saving' : 'bulletin.save')}
            </button>
          )}
          <button type="button" className="button button--quiet" disabled={saving} onClick={onClose}>
            {t('common.close')}
          </button>
        </div>
        <input
          ref={picker}
          type="file"
          accept=".pptx"
          hidden
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            if (file) void upload(file);
          }}
        />
      </header>
      {error && (
        <p className="section-slides__error" role="alert">
          {error}
        </p>
      )}
      {spinner ? (
        <p className="section-slides__status" role="status">
          <span className="spinner" aria-hidden="true" /> {t(spinner)}
        </p>
      ) : phase === 'failed' ? (
        <p className="section-slides__status">{error ? null : t('preview.emptyFile')}</p>
      ) : (
        <div className="section-slides__body">
          <nav className="section-slides__list" aria-label={t('bulletin.editSlidesSlideList')}>
            {entries.map((e, i) => (
              <SlideThumbnail
                key={e.slidePath}
                entry={{ ...e, shapeTextOverrides: edits.current[e.slidePath] }}
                pptx={deck}
                position={i + 1}
                current={i === current}
                onClick={() => {
                  setCurrent(i);
                  setShape(null);
                }}
              />
            ))}
          </nav>
          <div className="section-slides__canvas">
            <SlideView
              slide={entry}
              pptx={deck}
              large
              editable
              shapeTextOverrides={entry ? edits.current[entry.slidePath] : undefined}
              selectedShapeIndex={shape}
              onSelectShape={(index) => setShape(index ?? null)}
              onShapeTextChange={(index, change) => {
                if (!entry) return;
                const slide = { ...edits.current[entry.slidePath], [index]: change.text };
                edits.current = { ...edits.current, [entry.slidePath]: slide };
                setEditCount((n) => n + 1);
              }}
            />
          </div>
        </div>
      )}
    </div>
  );
}
