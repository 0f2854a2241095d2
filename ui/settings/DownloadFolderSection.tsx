import { useEffect, useState } from 'react';
import { customDownloadDir, errorMessageOf, setCustomDownloadDir, type Host } from '../api';
import { useTranslate } from '../i18n';

// Where downloaded decks and attachments go: a folder of the user's choice, else the system's
// downloads folder.
export function DownloadFolderSection({ host }: { host: Host }) {
  const t = useTranslate();
  const [custom, setCustom] = useState(customDownloadDir);
  const [fallback, setFallback] = useState('');
  const [error, setError] = useState('');
  const folder = custom || fallback;

  useEffect(() => {
    let live = true;
    host.defaultDownloadDir().then(
      (dir) => live && setFallback(dir),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [host]);

  // Each action starts by clearing the previous one's error.
  const act = (action: () => Promise<void>) => () => {
    setError('');
    action().catch((failure) => setError(errorMessageOf(failure)));
  };
  const change = act(async () => {
    const chosen = await host.chooseFolder(folder);
    if (!chosen) return;
    setCustomDownloadDir(chosen);
    setCustom(customDownloadDir());
  });
  const reset = act(async () => {
    setCustomDownloadDir('');
    setCustom('');
  });
  const open = act(() => host.reveal(folder));

  return (
    <section className="stack settings-section" aria-labelledby="settings-download-dir">
      <h2 id="settings-download-dir">{t('settings.downloadDir')}</h2>
      <code className="settings-path">{folder || '—'}</code>
      <p className="muted">{t(custom ? 'settings.downloadDirCustomHint' : 'settings.downloadDirDefaultHint')}</p>
      <div className="cluster">
        <button type="button" className="button" onClick={change}>
          {t('settings.downloadDirChange')}
        </button>
        {custom && (
          <button type="button" className="button" onClick={reset}>
            {t('settings.downloadDirReset')}
          </button>
        )}
        <button type="button" className="button" onClick={open} disabled={!folder}>
          {t('settings.downloadDirOpen')}
        </button>
      </div>
      {error && (
        <p role="alert" className="error-text">
          {error}
        </p>
      )}
    </section>
  );
}
