// "Download PPT": the whole deck, the family-time part, or hand-picked slides. While a file is
// composed the button reads "Generating…" and takes no second request.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { type MessageKey, useTranslate } from '../../i18n';
import { bulletinDownload } from '../deck';
import type { BulletinRecord } from '../record';
import { CustomDownloadDialog } from './CustomDownloadDialog';
import {
  downloadErrorText,
  runDownload,
  serviceDownloadDeps,
  type DownloadDeps,
  type MenuDownloadMode,
} from './download';

export interface DownloadReports {
  /** A download starts: the error line is cleared. */
  readonly onStart: () => void;
  readonly onError: (text: string) => void;
  /** The success text, and the saved file's path when the host saved it. */
  readonly onSuccess: (text: string, savedPath: string | null) => void;
}

export interface DownloadMenuProps extends DownloadReports {
  readonly record: BulletinRecord;
  /** Called before a menu item acts (the compact layout closes its drawer). */
  readonly onAction?: () => void;
  readonly deps?: DownloadDeps;
}

const ITEMS: readonly [MenuDownloadMode, MessageKey][] = [
  ['full', 'bulletin.downloadPptxFull'],
  ['family', 'bulletin.downloadPptxFamily'],
  ['custom', 'bulletin.downloadPptxCustom'],
];

const defaultDeps = serviceDownloadDeps((record, mode, keep) => bulletinDownload(record, mode, keep));

export function useDownload(props: DownloadReports & { readonly deps?: DownloadDeps }) {
  const t = useTranslate();
  const [generating, setGenerating] = useState(false);
  /** Runs one download; answers the error text, or null when the file was saved. */
  const download = async (
    record: BulletinRecord,
    mode: MenuDownloadMode,
    keep: readonly number[] = [],
  ): Promise<string | null> => {
    setGenerating(true);
    props.onStart();
    const outcome = await runDownload(record, mode, props.deps ?? defaultDeps, keep);
    setGenerating(false);
    if (!outcome.ok) {
      const text = downloadErrorText(outcome.error, (key) => t(key as MessageKey));
      props.onError(text);
      return text;
    }
    const { savedPath } = outcome;
    props.onSuccess(savedPath ? t('bulletin.savedTo', { path: savedPath }) : t('bulletin.generated'), savedPath);
    return null;
  };
  return { generating, download };
}

export function DownloadMenu(props: DownloadMenuProps) {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const { generating, download } = useDownload(props);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && setOpen(false);
    const onPress = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('mousedown', onPress);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('mousedown', onPress);
    };
  }, [open]);

  const choose = (mode: MenuDownloadMode) => {
    setOpen(false);
    props.onAction?.();
    if (mode === 'custom') setDialog(true);
    else void download(props.record, mode);
  };

  return (
    <div className="download-menu" ref={box}>
      <button
        type="button"
        className="button"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={generating}
        onClick={() => setOpen((v) => !v)}
      >
        {generating && <span className="spinner" aria-hidden="true" />}
        {generating ? t('bulletin.generating') : t('bulletin.downloadPptxMenu')}
      </button>
      {open && (
        <div className="download-menu__list" role="menu">
          {ITEMS.map(([mode, key]) => (
            <button
              key={mode}
              type="button"
              role="menuitem"
              className="download-menu__item"
              onClick={() => choose(mode)}
            >
              {t(key)}
            </button>
          ))}
        </div>
      )}
      {/* In the compact layout the menu sits in the drawer, which closes before the dialog opens. */}
      {dialog &&
        createPortal(
          <CustomDownloadDialog
            record={props.record}
            onClose={() => setDialog(false)}
            download={(keep) => download(props.record, 'custom', keep)}
            generating={generating}
          />,
          document.body,
        )}
    </div>
  );
}
