// The dialog that browses the shared drive for the rotation spreadsheet: a breadcrumb trail
// from "Shared with me", the folder's items with their kind and time; folders open, only
// spreadsheets can be selected.
import { useEffect, useState } from 'react';
import { messageForFailure } from '../../api';
import { type MessageKey, useTranslate } from '../../i18n';
import type { DriveItemView } from './context';

const FOLDER = 'application/vnd.google-apps.folder';

export type DriveKind = 'folder' | 'spreadsheet' | 'presentation' | 'file';

export function driveKind(item: Pick<DriveItemView, 'name' | 'mimeType'>): DriveKind {
  const name = item.name.toLowerCase();
  const type = item.mimeType.toLowerCase();
  if (item.mimeType === FOLDER) return 'folder';
  if (/\.xlsx?$/.test(name) || type.includes('spreadsheet')) return 'spreadsheet';
  if (/\.pptx?$/.test(name) || type.includes('presentation')) return 'presentation';
  return 'file';
}

const KIND_TEXT = {
  folder: 'bulletin.rotationDriveKindFolder',
  spreadsheet: 'bulletin.rotationDriveKindSpreadsheet',
  presentation: 'bulletin.rotationDriveKindPresentation',
  file: 'bulletin.rotationDriveKindFile',
} as const;

interface Crumb {
  readonly id: string;
  readonly name: string;
}

interface Props {
  browse(folderId: string): Promise<{ items: readonly DriveItemView[]; serviceAccountEmail?: string }>;
  readonly account: string;
  readonly busy: boolean;
  onAccount(email: string): void;
  onConfirm(fileId: string): void;
  onClose(): void;
}

export function DriveDialog({ browse, account, busy, onAccount, onConfirm, onClose }: Props) {
  const t = useTranslate();
  const [trail, setTrail] = useState<Crumb[]>([{ id: '', name: t('bulletin.rotationDriveSharedWithMe') }]);
  const [items, setItems] = useState<readonly DriveItemView[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const folder = trail[trail.length - 1] as Crumb;

  useEffect(() => {
    let current = true;
    setItems(null);
    setError(null);
    browse(folder.id).then(
      (answer) => {
        if (!current) return;
        setItems(answer.items);
        if (answer.serviceAccountEmail) onAccount(answer.serviceAccountEmail);
        // A selection survives a reload only while it is still listed as a spreadsheet.
        setSelected((s) => (answer.items.some((i) => i.id === s && driveKind(i) === 'spreadsheet') ? s : null));
      },
      (e: unknown) => {
        if (!current) return;
        const code = e instanceof Error ? e.message : String(e);
        setError(
          code.includes('drive_not_configured')
            ? t('bulletin.rotationDriveNotConfigured')
            : messageForFailure(e, 'drive_request_failed', (key) => t(key as MessageKey)),
        );
        setItems([]);
      },
    );
    return () => {
      current = false;
    };
    // onAccount and t are stable enough; a new folder is what reloads
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [browse, folder.id]);

  const open = (item: DriveItemView) => setTrail([...trail, { id: item.id, name: item.name }]);

  return (
    <div className="modal-backdrop" role="presentation">
      <div className="modal drive-dialog" role="dialog" aria-modal="true" aria-labelledby="drive-dialog-title">
        <h2 id="drive-dialog-title">{t('bulletin.rotationDrivePickerTitle')}</h2>
        <nav className="drive-dialog__trail" aria-label={t('bulletin.rotationDrivePickerTitle')}>
          {trail.map((crumb, i) =>
            i < trail.length - 1 ? (
              <span key={crumb.id || 'root'}>
                <button type="button" className="button button--quiet" onClick={() => setTrail(trail.slice(0, i + 1))}>
                  {crumb.name}
                </button>
                {' / '}
              </span>
            ) : (
              <strong key={crumb.id || 'root'}>{crumb.name}</strong>
            ),
          )}
        </nav>
        <p className="editor-hint">{t('bulletin.rotationDriveBrowseHint')}</p>
        <p className="editor-hint">
          {t('bulletin.rotationDriveShareHint')} <code>{account}</code>
        </p>
        {error && (
          <p className="error-text" role="alert">
            {error}
          </p>
        )}
        {items === null ? (
          <p role="status">{t('bulletin.rotationDriveLoading')}</p>
        ) : items.length === 0 && !error ? (
          <p className="muted">
            {folder.id ? (
              t('bulletin.rotationDriveFolderChildrenEmpty')
            ) : (
              <>
                {t('bulletin.rotationDriveFolderEmpty')} <code>{account}</code>
              </>
            )}
          </p>
        ) : (
          <ul className="drive-dialog__items">
            {items.map((item) => {
              const kind = driveKind(item);
              const time = item.modifiedTime ? new Date(item.modifiedTime) : null;
              return (
                <li key={item.id} className="drive-dialog__item" data-kind={kind}>
                  <button
                    type="button"
                    className="drive-dialog__pick"
                    aria-pressed={selected === item.id}
                    disabled={kind !== 'folder' && kind !== 'spreadsheet'}
                    onClick={() => (kind === 'folder' ? open(item) : setSelected(item.id))}
                    onDoubleClick={() => kind === 'folder' && open(item)}
                  >
                    <span className="drive-dialog__kind">{t(KIND_TEXT[kind])}</span>
                    <span className="drive-dialog__name">{item.name}</span>
                    <span className="drive-dialog__time muted">
                      {time && !Number.isNaN(time.getTime()) ? time.toLocaleString() : ''}
                    </span>
                  </button>
                  {kind === 'folder' && (
                    <button type="button" className="button button--quiet" onClick={() => open(item)}>
                      {t('bulletin.rotationDriveOpenFolder')}
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
        )}
        <div className="editor-actions">
          <button type="button" className="button" disabled={busy} onClick={onClose}>
            {t('bulletin.rotationDriveClose')}
          </button>
          <button
            type="button"
            className="button button--primary"
            disabled={busy || !selected}
            onClick={() => selected && onConfirm(selected)}
          >
            {t(busy ? 'bulletin.driveSyncing' : 'bulletin.rotationDriveConfirm')}
          </button>
        </div>
      </div>
    </div>
  );
}
