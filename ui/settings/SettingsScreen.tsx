import { cloneElement, useEffect, useState, type FormEvent, type ReactElement } from 'react';
import { apiBaseUrl, getHost, removeStored, storedApiKey, storeApiKey, type Host } from '../api';
import { useTranslate } from '../i18n';
import { DownloadFolderSection } from './DownloadFolderSection';
import { UpdateSection } from './UpdateSection';
import './settings.css';

const SAVED_SHOWN_MS = 2000;
// Held an address the user could once change; nothing reads it any more.
const STALE_API_BASE_KEY = 'pelorin.apiBase';

// The settings page: the service address and the optional API key everywhere; inside the
// desktop host also the download folder and the version with its updates.
export function SettingsScreen({ host = getHost() }: { host?: Host }) {
  const t = useTranslate();
  const [key, setKey] = useState(() => {
    removeStored(STALE_API_BASE_KEY);
    return storedApiKey();
  });
  const [savedAt, setSavedAt] = useState(0);
  const apiBase = apiBaseUrl();

  useEffect(() => {
    if (!savedAt) return;
    const id = setTimeout(() => setSavedAt(0), SAVED_SHOWN_MS);
    return () => clearTimeout(id);
  }, [savedAt]);

  const save = (event: FormEvent) => {
    event.preventDefault();
    storeApiKey(key);
    setKey(key.trim());
    setSavedAt(Date.now());
  };
  const reset = () => {
    storeApiKey('');
    setKey('');
    setSavedAt(Date.now());
  };

  const baseHint = [!apiBase && t('settings.apiBaseMissing'), t('settings.apiBaseReadOnlyHint')]
    .filter(Boolean)
    .join(' ');

  return (
    <div className="page stack settings-screen">
      <h1>{t('settings.title')}</h1>
      <p className="muted">{t('settings.intro')}</p>
      <form className="stack" onSubmit={save}>
        <Field id="settings-api-base" label={t('settings.apiBase')} hint={baseHint}>
          <input className="input" type="url" value={apiBase} readOnly />
        </Field>
        <Field id="settings-api-key" label={t('settings.apiKey')} hint={t('settings.apiKeyHint')}>
          <input
            className="input"
            type="password"
            autoComplete="off"
            value={key}
            onChange={(event) => setKey(event.target.value)}
          />
        </Field>
        <div className="cluster">
          <button type="submit" className="button button--primary">
            {t('settings.save')}
          </button>
          <button type="button" className="button" onClick={reset}>
            {t('settings.reset')}
          </button>
          {savedAt > 0 && (
            <span role="status" className="settings-saved">
              {t('settings.saved')}
            </span>
          )}
        </div>
      </form>
      {host.isDesktop && <DownloadFolderSection host={host} />}
      {host.isDesktop && <UpdateSection host={host} />}
    </div>
  );
}

// A labelled input with its hint below, read out with the input.
function Field({ id, label, hint, children }: { id: string; label: string; hint: string; children: ReactElement }) {
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      {cloneElement(children as ReactElement<{ id: string; 'aria-describedby': string }>, {
        id,
        'aria-describedby': `${id}-hint`,
      })}
      <span id={`${id}-hint`} className="muted settings-hint">
        {hint}
      </span>
    </div>
  );
}
