// The status bar: slide counter, hint, the current slide's picture and background tools, batch
// mode, and whether the edits are saved.
import { useRef, useState } from 'react';
import { useTranslate } from '../../i18n';
import { OpenPackage } from '../../presentation';
import { CropDialog } from './CropDialog';
import type { EditorSession } from './session';
import { updateEntry, withBackgroundColour, withBackgroundImage, withPictureReplaced } from './slideList';

type Target = { kind: 'picture'; mediaPath: string } | { kind: 'background' };

async function imageOf(session: EditorSession, target: Target): Promise<Blob | undefined> {
  const entry = session.current;
  const working = session.getState().workingCopy;
  if (!entry || !working) return undefined;
  const path = target.kind === 'picture' ? target.mediaPath : entry.backgroundMediaPath;
  const replaced =
    target.kind === 'picture' ? entry.imageReplacements?.[target.mediaPath] : entry.backgroundReplacement;
  if (replaced) return replaced;
  if (!path) return undefined;
  const bytes = (await OpenPackage.open(working)).bytes(path);
  return bytes && new Blob([bytes as BlobPart]);
}

export function EditorStatus(props: {
  session: EditorSession;
  dirty: boolean;
  locked: boolean;
  onSkipBatch: () => void;
}) {
  const t = useTranslate();
  const { session } = props;
  const s = session.getState();
  const entry = session.current;
  const [crop, setCrop] = useState<{ target: Target; image: Blob } | null>(null);
  const replacing = useRef<Target | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const firstPicture = entry?.imageMediaPaths[0];
  const canPicture = session.canEditElements && !s.saving;

  const store = (target: Target, image: Blob) => {
    const preview = URL.createObjectURL(image);
    session.changeEntries(
      updateEntry(session.entries, s.focus, (e) =>
        target.kind === 'picture'
          ? withPictureReplaced(e, target.mediaPath, image, preview)
          : withBackgroundImage(e, image, preview),
      ),
    );
  };
  const choose = (target: Target) => {
    replacing.current = target;
    picker.current?.click();
  };
  const openCrop = async (target: Target) => {
    const image = await imageOf(session, target);
    if (image) setCrop({ target, image });
  };

  return (
    <footer className="slide-editor__status">
      <span>{entry ? t('preview.slideCounter', { current: s.focus + 1, total: session.entries.length }) : '–'}</span>
      <span className="muted">{t('ppt.canvasHintFormat')}</span>
      {firstPicture && canPicture && (
        <>
          <button
            type="button"
            className="link-button"
            onClick={() => choose({ kind: 'picture', mediaPath: firstPicture })}
          >
            {t('ppt.replaceImage')}
          </button>
          <button
            type="button"
            className="link-button"
            onClick={() => void openCrop({ kind: 'picture', mediaPath: firstPicture })}
          >
            {t('ppt.cropImage')}
          </button>
        </>
      )}
      <label className="slide-editor__colour" title={t('ppt.ribbon.backgroundColor')}>
        <span>{t('ppt.ribbon.backgroundColor')}</span>
        <input
          type="color"
          aria-label={t('ppt.ribbon.backgroundColor')}
          disabled={!entry || s.saving}
          value={`#${entry?.backgroundColor ?? 'FFFFFF'}`}
          onChange={(e) =>
            session.changeEntries(updateEntry(session.entries, s.focus, (x) => withBackgroundColour(x, e.target.value)))
          }
        />
      </label>
      <button
        type="button"
        className="link-button"
        disabled={!entry || s.saving}
        onClick={() => choose({ kind: 'background' })}
      >
        {t('ppt.ribbon.backgroundImage')}
      </button>
      {entry?.backgroundKind === 'image' && (
        <button
          type="button"
          className="link-button"
          disabled={s.saving}
          onClick={() => void openCrop({ kind: 'background' })}
        >
          {t('ppt.cropImage')}
        </button>
      )}
      {!props.locked && (
        <label className="slide-editor__check">
          <input
            type="checkbox"
            checked={!!s.batch}
            onChange={(e) => session.set({ batch: e.target.checked ? new Set() : null })}
          />
          {t('ppt.batchMode')}
        </label>
      )}
      {s.batch && (
        <button type="button" className="button" onClick={props.onSkipBatch}>
          {t('ppt.batchSkip')}
        </button>
      )}
      <span className="slide-editor__state" role="status">
        {t(s.saving ? 'preview.saving' : props.dirty ? 'files.unsaved' : 'ppt.saved')}
      </span>
      <input
        ref={picker}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file && replacing.current) store(replacing.current, file);
        }}
      />
      {crop && (
        <CropDialog
          image={crop.image}
          onClose={() => setCrop(null)}
          onError={(error) => {
            setCrop(null);
            session.set({ failure: { error, code: 'insert_image_failed' } });
          }}
          onCropped={(image) => {
            store(crop.target, image);
            setCrop(null);
          }}
        />
      )}
    </footer>
  );
}
