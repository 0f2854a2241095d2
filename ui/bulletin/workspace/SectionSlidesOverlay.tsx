// "Edit section": one section's slides as their own presentation in the slide editor, over the
// workspace. Saving stores the package, hands the new record to the workspace and tells the
// other windows. A file can replace the section, and the template can be restored.
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageForFailure, saveDownloadedFile } from '../../api';
import { type MessageKey, useTranslate } from '../../i18n';
import { sectionDeckLabel, sectionFileName, storedPackageId, type PptxFile } from '../../presentation';
import { SlideEditor } from '../../slides';
import { sectionDeck } from '../deck';
import { RevealButton } from '../preview';
import type { BulletinRecord } from '../record';
import type { WorkspaceController } from './controller';
import { sectionNames, sectionSlideWrites } from './sectionSlides';

type Phase = 'building' | 'uploading' | 'resetting' | 'ready' | 'failed';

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
  const [saving, setSaving] = useState(false);
  const [downloaded, setDownloaded] = useState<{ text: string; path: string | null } | null>(null);
  const [build, setBuild] = useState({ generation: 0, ignoreStored: false });
  const picker = useRef<HTMLInputElement>(null);
  const busy = phase !== 'ready' && phase !== 'failed';

  useEffect(() => {
    const b = controller.getState().record;
    if (!b) return;
    let live = true;
    setPhase((p) => (p === 'ready' || p === 'failed' ? 'building' : p));
    sectionDeck(b, sectionId, label, { ignoreStored: build.ignoreStored })
      .then((file) => {
        if (!live) return;
        setDeck(file.bytes);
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

  // The editor shows a failure under itself and keeps the edits; the workspace's error line
  // shows it too (sectionWrite).
  const save = useCallback(
    async (file: PptxFile) => void (await sectionSlideWrites(controller, t).save(sectionId, file.bytes)),
    [controller, sectionId, t],
  );

  // The section's slides as they stand in the editor, under the section's file name, saved the
  // way every download is (the desktop host's download folder, else the browser).
  const download = async (file: PptxFile) => {
    const b = controller.getState().record;
    if (!b) return;
    setDownloaded(null);
    const path = await saveDownloadedFile(file.bytes, sectionFileName(b, label));
    const text = path ? t('bulletin.savedTo', { path }) : t('bulletin.generated');
    controller.downloadSaved(text, path || null);
    setDownloaded({ text, path: path || null });
  };

  const upload = async (file: File) => {
    setPhase('uploading');
    try {
      await sectionSlideWrites(controller, t).upload(sectionId, file);
      rebuild(false);
    } catch (e) {
      failure(e, 'upload_failed');
      setPhase(deck ? 'ready' : 'failed');
    }
  };

  const reset = async () => {
    setPhase('resetting');
    try {
      await sectionSlideWrites(controller, t).restore(sectionId);
      rebuild(true);
    } catch (e) {
      failure(e, 'restore_template_failed');
      setPhase(deck ? 'ready' : 'failed');
    }
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !busy && !saving && !inTextField(event.target)) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [busy, saving, onClose]);

  useEffect(() => {
    if (!saving) return;
    const onLeave = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onLeave);
    return () => window.removeEventListener('beforeunload', onLeave);
  }, [saving]);

  const title = t('bulletin.editSlidesSectionTitle', { section: label });
  const uploadLabel = t(
    sectionId === 'message' ? 'bulletin.editSlidesAppendUpload' : 'bulletin.editSlidesReplaceUpload',
  );
  const spinner = SPINNER[phase];
  const canReset = !!record && hasStoredPackage(record, sectionId);
  const filePicker = (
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
  );

  return (
    <div className="section-slides" role="dialog" aria-modal="true" aria-label={title}>
      {filePicker}
      {deck && (phase === 'ready' || (spinner && phase !== 'building')) ? (
        <>
          {error && (
            <p className="section-slides__error" role="alert">
              {error}
            </p>
          )}
          {downloaded && (
            <p className="section-slides__downloaded" role="status">
              {downloaded.text} {downloaded.path && <RevealButton path={downloaded.path} />}
            </p>
          )}
          <SlideEditor
            source={deck}
            title={title}
            onSave={save}
            onSaveStart={() => setSaving(true)}
            onSaveEnd={() => setSaving(false)}
            onDownload={download}
            onUploadReplace={() => picker.current?.click()}
            onRestoreTemplate={canReset ? () => void reset() : undefined}
            onClose={onClose}
            hostBusy={busy}
          />
          {spinner && (
            <p className="section-slides__busy" role="status">
              <span className="spinner" aria-hidden="true" /> {t(spinner)}
            </p>
          )}
        </>
      ) : (
        <>
          <header className="section-slides__header">
            <h2>{title}</h2>
            <div className="section-slides__actions">
              {phase === 'failed' && (
                <button type="button" className="button" onClick={() => picker.current?.click()}>
                  {uploadLabel}
                </button>
              )}
              <button type="button" className="button button--quiet" onClick={onClose}>
                {t('common.close')}
              </button>
            </div>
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
          ) : (
            phase === 'failed' && !error && <p className="section-slides__status">{t('preview.emptyFile')}</p>
          )}
        </>
      )}
    </div>
  );
}
