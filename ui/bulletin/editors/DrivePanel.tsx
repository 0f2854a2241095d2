// The rotation spreadsheet on the shared drive, for managers under the rotation and roster
// editors: which file the service syncs, when it last did, what went wrong, and the controls
// to choose another file by pasted link or from a dialog that browses the drive.
import { useState } from 'react';
import { messageForFailure } from '../../api';
import { type MessageKey, useTranslate } from '../../i18n';
import type { BulletinEditing, DriveStatusView, RotationAccess } from './context';
import { DriveDialog } from './DriveDialog';
import { EditorActions, Hint } from './controls';
import './themeRotation.css';

/** Shown when neither the status nor a browse answer names the service account. */
export const DEFAULT_SERVICE_ACCOUNT = 'rotation-sync@ellenvale-church.iam.gserviceaccount.com';

export function accountOf(status: DriveStatusView | null, browsed?: string): string {
  return browsed || status?.serviceAccountEmail || DEFAULT_SERVICE_ACCOUNT;
}

function localTime(iso: string | null | undefined): string | null {
  if (!iso) return null;
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? null : d.toLocaleString();
}

export function DrivePanel({ editing }: { readonly editing: BulletinEditing }) {
  const t = useTranslate();
  const rotation = editing.rotation as RotationAccess;
  const status = rotation.status;
  const [choosing, setChoosing] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [link, setLink] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [browsedAccount, setBrowsedAccount] = useState<string | undefined>();

  const text = (code: string) => messageForFailure(code, 'update_failed', (key) => t(key as MessageKey));
  const chosenFile = status?.rotation?.fileId || status?.rotationFileId;
  const synced = localTime(status?.rotation?.lastSyncedAt ?? status?.birthday?.lastSyncedAt);
  const shownError = error ?? (status?.rotation?.lastError || status?.lastError || null);
  const detail = !error && status?.rotation?.lastError ? status.rotation.lastErrorDetail : undefined;
  const account = accountOf(status, browsedAccount);

  const choose = async (idOrLink: string): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      const failed = await rotation.choose(idOrLink);
      if (failed) {
        setError(text(failed));
        return false;
      }
      setChoosing(false);
      setDialog(false);
      setLink('');
      editing.showSuccess('bulletin.rotationDriveApplied');
      return true;
    } catch (e) {
      setError(messageForFailure(e, 'update_failed', (key) => t(key as MessageKey)));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const controlsOpen = choosing || !chosenFile;
  return (
    <div className="drive-panel" data-testid="drive-panel">
      <p className="drive-panel__status">
        {status?.rotation?.name
          ? t('bulletin.rotationDriveAutoRotation', { name: status.rotation.name })
          : t('bulletin.rotationDriveFileUnset')}
        {synced && ` · ${t('bulletin.rotationDriveLastSynced', { time: synced })}`}
      </p>
      <Hint>
        {t('bulletin.rotationDriveShareHint')} <code>{account}</code>
      </Hint>
      {shownError && (
        <p className="error-text" role="alert">
          {text(shownError)}
          {detail && ` (${detail})`}
        </p>
      )}
      {!controlsOpen ? (
        <EditorActions>
          <button type="button" className="button" onClick={() => setChoosing(true)}>
            {t('bulletin.rotationDriveChangeFile')}
          </button>
        </EditorActions>
      ) : (
        <>
          <label className="field">
            <span className="field-label">{t('bulletin.rotationDrivePasteLabel')}</span>
            <input
              type="text"
              className="input"
              value={link}
              placeholder={t('bulletin.rotationDrivePastePlaceholder')}
              onChange={(e) => setLink(e.target.value)}
            />
          </label>
          <EditorActions>
            <button
              type="button"
              className="button button--primary"
              disabled={busy || !link.trim()}
              onClick={() => void choose(link.trim())}
            >
              {t(busy && !dialog ? 'bulletin.driveSyncing' : 'bulletin.rotationDriveApplyLink')}
            </button>
            <button type="button" className="button" disabled={busy} onClick={() => setDialog(true)}>
              {t('bulletin.rotationDrivePickFile')}
            </button>
            {chosenFile && (
              <button type="button" className="button" disabled={busy} onClick={() => setChoosing(false)}>
                {t('bulletin.rotationDriveCancel')}
              </button>
            )}
          </EditorActions>
        </>
      )}
      {dialog && (
        <DriveDialog
          browse={rotation.browse}
          account={account}
          busy={busy}
          onAccount={setBrowsedAccount}
          onConfirm={(id) => void choose(id)}
          onClose={() => setDialog(false)}
        />
      )}
    </div>
  );
}
