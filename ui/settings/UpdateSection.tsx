import { useEffect, useState } from 'react';
import { openExternal, type Host } from '../api';
import { useTranslate } from '../i18n';
import { UPDATE_SITE_URL } from './updateConfig';
import { isBusy, updateStatusLine, type UpdateState } from './updateState';
import { manualCheck, previousVersion, returnToPrevious, runningVersion } from './updates';

// The running version and the manual update check (which installs what it finds at once).
export function UpdateSection({ host }: { host: Host }) {
  const t = useTranslate();
  const [version, setVersion] = useState('');
  const [previous, setPrevious] = useState<string | null>(null);
  const [state, setState] = useState<UpdateState>({ kind: 'idle' });
  const status = updateStatusLine(state, t);

  useEffect(() => {
    let live = true;
    void runningVersion(host).then((text) => live && setVersion(text));
    void previousVersion(host).then((text) => live && setPrevious(text));
    return () => {
      live = false;
    };
  }, [host]);

  const check = async () => {
    setState({ kind: 'checking' });
    try {
      const result = await manualCheck(host, (phase, offered) =>
        setState({ kind: 'installing', phase, version: offered }),
      );
      setState({ kind: result });
    } catch (error) {
      setState({ kind: 'failed', error });
    }
  };

  // Beyond the automatic updates: for the morning when a new version misbehaves.
  const rollBack = async () => {
    if (!previous || !window.confirm(t('settings.updateRollbackConfirm', { version: previous }))) return;
    setState({ kind: 'rollingBack', version: previous });
    try {
      await returnToPrevious(host);
    } catch (error) {
      setState({ kind: 'rollbackFailed', error });
    }
  };

  return (
    <section className="stack settings-section" aria-labelledby="settings-update-title">
      <h2 id="settings-update-title">{t('settings.updateTitle')}</h2>
      <p>{t('settings.currentVersion', { version: version || '—' })}</p>
      <p className="muted">{t('settings.updateHint')}</p>
      <div className="cluster">
        <button type="button" className="button" onClick={() => void check()} disabled={isBusy(state)}>
          {t('settings.updateCheck')}
        </button>
        <button type="button" className="button" onClick={() => void openExternal(host, UPDATE_SITE_URL)}>
          {t('settings.updateDownloadPage')}
        </button>
      </div>
      {previous && (
        <div className="cluster">
          <span className="muted">{t('settings.previousVersion', { version: previous })}</span>
          <button type="button" className="button" onClick={() => void rollBack()} disabled={isBusy(state)}>
            {t('settings.updateRollback')}
          </button>
        </div>
      )}
      {status && (
        <p role={status.error ? 'alert' : 'status'} className={status.error ? 'error-text' : 'muted'}>
          {status.text}
        </p>
      )}
    </section>
  );
}
