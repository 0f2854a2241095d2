// Importing one of the user's own playlists from the video service, after signing in to it.
import { useEffect, useState } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate } from '../../i18n';
import { accountPlaylists, accountStatus, signInAddress, type AccountPlaylist, type AccountStatus } from '../api';

const RECONNECT = new Set(['youtube_token_refresh_failed', 'youtube_not_connected', 'oauth_invalid_grant']);

export function AccountImport(props: {
  /** The outcome of a sign-in the page came back from: asks afresh, or says why it failed. */
  readonly signInError: string | null;
  importPlaylist(id: string): Promise<boolean>;
}) {
  const t = useTranslate();
  const [status, setStatus] = useState<AccountStatus | null>(null);
  const [lists, setLists] = useState<AccountPlaylist[] | null>(null);
  const [chosen, setChosen] = useState('');
  const [busy, setBusy] = useState<'signin' | 'import' | null>(null);
  const [error, setError] = useState<string | null>(props.signInError);

  useEffect(() => {
    let current = true;
    accountStatus()
      .then((s) => current && setStatus(s))
      .catch((cause) => current && setError(messageForFailure(cause, 'youtube_oauth_status_failed', t)));
    return () => {
      current = false;
    };
  }, [t]);

  useEffect(() => {
    if (!status?.dataApiReady) return;
    let current = true;
    accountPlaylists()
      .then((found) => {
        if (!current) return;
        setLists(found);
        setChosen(found[0]?.id ?? '');
      })
      .catch((cause) => current && setError(messageForFailure(cause, 'youtube_import_failed', t)));
    return () => {
      current = false;
    };
  }, [status, t]);

  const signIn = async () => {
    setError(null);
    setBusy('signin');
    try {
      window.location.assign(await signInAddress(window.location.origin));
    } catch (cause) {
      setError(messageForFailure(cause, 'youtube_oauth_start_failed', t));
      setBusy(null);
    }
  };

  const connect = (key: 'bulletin.worshipImportYoutubeConnect' | 'bulletin.worshipImportYoutubeReconnect') => (
    <button type="button" className="button" disabled={busy !== null} onClick={() => void signIn()}>
      {busy === 'signin' ? t('playlists.exportYoutubeConnecting') : t(key)}
    </button>
  );

  let body;
  if (!status && !error) body = <p className="muted">{t('bulletin.worshipImportYoutubeLoadingLists')}</p>;
  else if (!status) body = null;
  else if (!status.configured) body = <p className="muted">{t('errors.youtube_oauth_not_configured')}</p>;
  else if (!status.connected) {
    body = (
      <>
        <p className="muted">{t('bulletin.worshipImportYoutubeConnectHint')}</p>
        <div>{connect('bulletin.worshipImportYoutubeConnect')}</div>
      </>
    );
  } else if (!status.dataApiReady) {
    const code = status.dataApiError;
    body = (
      <>
        <p className="error-text">
          {code ? messageForFailure(code, 'youtube_import_failed', t) : t('bulletin.worshipImportYoutubeUnavailable')}
        </p>
        {code === 'youtube_api_not_enabled' && <p className="muted">{t('playlists.exportYoutubeApiEnableHint')}</p>}
        {code && RECONNECT.has(code) && <div>{connect('bulletin.worshipImportYoutubeReconnect')}</div>}
        <p className="muted">{t('bulletin.worshipImportYoutubeFallbackHint')}</p>
      </>
    );
  } else if (!lists) body = <p className="muted">{t('bulletin.worshipImportYoutubeLoadingLists')}</p>;
  else if (lists.length === 0) body = <p className="muted">{t('bulletin.worshipImportYoutubeEmpty')}</p>;
  else {
    body = (
      <>
        <div role="radiogroup" className="stack">
          {lists.map((list) => (
            <label key={list.id} className="cluster">
              <input
                type="radio"
                name="account-playlist"
                checked={chosen === list.id}
                onChange={() => setChosen(list.id)}
              />
              {list.title}{' '}
              <span className="muted">{t('bulletin.worshipImportYoutubeTrackCount', { count: list.itemCount })}</span>
            </label>
          ))}
        </div>
        <div>
          <button
            type="button"
            className="button button--primary"
            disabled={!chosen || busy !== null}
            onClick={() => {
              setBusy('import');
              void props.importPlaylist(chosen).finally(() => setBusy(null));
            }}
          >
            {busy === 'import'
              ? t('bulletin.worshipImportYoutubeImporting')
              : t('bulletin.worshipImportYoutubeConfirm')}
          </button>
        </div>
      </>
    );
  }
  return (
    <section className="stack">
      {status?.configured && <h3>{t('bulletin.worshipAddSongsTabYoutubePlaylists')}</h3>}
      {body}
      {error && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
