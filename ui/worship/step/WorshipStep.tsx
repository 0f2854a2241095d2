// The worship step of the workspace: how worship is presented, the lyrics file, the week's songs
// (added by link or search, dragged into order, removed, clipped) and inviting song leaders.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import { bulletinPlaylist } from '../api';
import { ClipDialog } from '../clips/ClipDialog';
import { normaliseWorshipMode, usesLyricsSlides, usesPlaylist, WORSHIP_MODES, type WorshipMode } from '../mode';
import { clipsOf } from '../playback';
import type { PlaylistAnswer, PlaylistItem } from '../playlist';
import { AddSongsDialog } from '../search/AddSongsDialog';
import { InviteDialog, InviteLinkBox } from './InviteDialog';
import { LyricsFile } from './LyricsFile';
import { TrackList } from './TrackList';
import type { StepLines, WorshipStepHost } from './types';
import { additionNotice, usePlaylist, type Notice } from './usePlaylist';
import '../worship.css';

const MODE_LABELS: Record<WorshipMode, MessageKey> = {
  ppt: 'bulletin.worshipModePpt',
  youtube: 'bulletin.worshipModeYoutube',
  ppt_youtube: 'bulletin.worshipModePptYoutube',
};

export function WorshipStep({ host }: { readonly host: WorshipStepHost }) {
  const t = useTranslate();
  const { bulletin } = host;
  const mode = normaliseWorshipMode(bulletin.mode);
  const target = useMemo(() => bulletinPlaylist(bulletin.id), [bulletin.id]);
  const playlist = usePlaylist(target);
  const [editing, setEditing] = useState(host.canEdit);
  const [adding, setAdding] = useState<'search' | 'youtube' | null>(host.signInReturn ? 'youtube' : null);
  const [inviting, setInviting] = useState(false);
  const [inviteLink, setInviteLink] = useState('');
  const [clipItem, setClipItem] = useState<PlaylistItem | null>(null);
  const [savingMode, setSavingMode] = useState(false);
  const [success, setSuccess] = useState<Notice | null>(null);
  const lines: StepLines = useMemo(
    () => ({ success: (key, values) => setSuccess({ key, values }), error: (text) => playlist.setError(text) }),
    [playlist.setError], // eslint-disable-line react-hooks/exhaustive-deps
  );

  // Read while the mode uses the playlist: again when its id changes and on live updates.
  const { setLocal } = host;
  const reload = useCallback(async () => {
    const answer = await playlist.load();
    if (answer?.playlist && answer.playlist.id !== bulletin.servicePlaylistId)
      setLocal({ servicePlaylistId: answer.playlist.id });
  }, [playlist.load, bulletin.servicePlaylistId, setLocal]); // eslint-disable-line react-hooks/exhaustive-deps
  const listed = usesPlaylist(mode);
  useEffect(() => {
    if (listed) void reload();
  }, [listed, bulletin.servicePlaylistId, host.playlistRefresh]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => setSuccess(playlist.notice), [playlist.notice]);

  const afterAddition = (answer: PlaylistAnswer | null): PlaylistAnswer | null => {
    if (!answer) return null;
    if (answer.playlist) setLocal({ servicePlaylistId: answer.playlist.id });
    const said = additionNotice(answer, 'bulletin.worshipImportedCount');
    if (said) setSuccess(said);
    setAdding(null);
    void reload();
    host.playlistChanged();
    return answer;
  };

  const chooseMode = async (next: WorshipMode) => {
    if (!host.canManage || savingMode || next === mode) return;
    const previous = bulletin.mode;
    setLocal({ worshipPresentationMode: next });
    setSavingMode(true);
    try {
      const answer = await host.patch({ worshipPresentationMode: next });
      setLocal({ worshipPresentationMode: normaliseWorshipMode(answer.worshipPresentationMode ?? next) });
      setSuccess({ key: 'bulletin.worshipModeUpdated' });
    } catch (cause) {
      setLocal({ worshipPresentationMode: previous });
      playlist.setError(messageForFailure(cause, 'update_failed', t));
    } finally {
      setSavingMode(false);
    }
  };

  const items = useMemo(() => playlist.answer?.items ?? [], [playlist.answer]);
  const known = useMemo(() => new Set(items.map((i) => i.youtubeVideoId)), [items]);
  const changed = (ok: boolean) => ok && host.playlistChanged();
  const saveClips = async (item: PlaylistItem, clips: Parameters<typeof playlist.setClips>[1]) => {
    await playlist.setClips(item.id, clips);
    host.playlistChanged();
  };

  return (
    <div className="worship-step editor" data-testid="worship-step">
      <div className="worship-step__row">
        <fieldset className="worship-step__modes">
          <legend>{t('bulletin.worshipModeLabel')}</legend>
          {WORSHIP_MODES.map((m) => (
            <label key={m} className="cluster">
              <input
                type="radio"
                name="worship-mode"
                checked={mode === m}
                disabled={!host.canManage || savingMode}
                onChange={() => void chooseMode(m)}
              />
              {t(MODE_LABELS[m])}
            </label>
          ))}
        </fieldset>
        {host.canManage && (
          <button type="button" className="button" onClick={() => setInviting(true)}>
            {t('bulletin.worshipOpenInviteModal')}
          </button>
        )}
      </div>
      {inviteLink && (
        <InviteLinkBox link={inviteLink} onCopied={() => setSuccess({ key: 'bulletin.worshipInviteCopied' })} />
      )}
      {usesLyricsSlides(mode) && <LyricsFile host={host} lines={lines} />}
      {listed && (
        <section className="worship-step__section">
          <div className="worship-step__row">
            <h3>
              {items.length > 0
                ? t('bulletin.worshipTrackCount', { count: items.length })
                : t('bulletin.worshipNoPlaylist')}
            </h3>
            {host.canEdit && (
              <button
                type="button"
                className="button button--quiet"
                onClick={() => {
                  setEditing(!editing);
                  if (editing) setAdding(null);
                }}
              >
                {editing ? t('bulletin.worshipDoneEditSongs') : t('bulletin.worshipEditSongs')}
              </button>
            )}
            {host.canEdit && editing && (
              <button
                type="button"
                className="button button--primary"
                onClick={() => {
                  playlist.setError(null);
                  setAdding('search');
                }}
              >
                {t('bulletin.worshipAddSongs')}
              </button>
            )}
          </div>
          {host.canEdit && editing ? (
            <>
              <p className="muted">{t('bulletin.worshipAdminEditHint')}</p>
              {items.length > 1 && <p className="muted">{t('bulletin.worshipReorderHint')}</p>}
              {items.length === 0 ? (
                <p className="muted">{t('bulletin.worshipEmptyHint')}</p>
              ) : (
                <TrackList
                  items={items}
                  editable
                  onMove={(from, to) => void playlist.reorder(from, to).then(changed)}
                  onRemove={(item) => void playlist.remove(item.id).then(changed)}
                  onEditClips={setClipItem}
                  onRemoveClip={(item, index) => {
                    const rest = clipsOf(item).filter((_, i) => i !== index);
                    void saveClips(item, rest.length > 0 ? rest : null).catch((cause) =>
                      playlist.setError(messageForFailure(cause, 'update_failed', t)),
                    );
                  }}
                />
              )}
            </>
          ) : (
            <ol className="track-readonly">
              {items.map((item) => (
                <li key={item.id}>
                  {item.title}{' '}
                  {item.youtubeUrl && (
                    <a href={item.youtubeUrl} target="_blank" rel="noreferrer">
                      {item.youtubeVideoId}
                    </a>
                  )}
                </li>
              ))}
            </ol>
          )}
        </section>
      )}
      {success && (
        <p className="worship-line--ok" role="status">
          {t(success.key, success.values)}
        </p>
      )}
      {playlist.error && !(adding && editing && listed) && (
        <p className="worship-line--error error-text" role="alert">
          {playlist.error}
        </p>
      )}
      {adding && editing && listed && (
        <AddSongsDialog
          target={target}
          known={known}
          initialTab={adding}
          signInError={signInError(host.signInReturn, t)}
          error={playlist.error}
          add={async (body) => afterAddition(await playlist.add(body))}
          importPlaylist={async (id) => {
            try {
              return afterAddition(await target.importYoutube(id)) !== null;
            } catch (cause) {
              playlist.setError(messageForFailure(cause, 'youtube_import_failed', t));
              return false;
            }
          }}
          onClose={() => {
            setAdding(null);
            playlist.setError(null);
          }}
        />
      )}
      {inviting && (
        <InviteDialog
          target={target}
          link={inviteLink}
          onSent={(answer) => {
            if (answer.playlistId) setLocal({ servicePlaylistId: answer.playlistId });
            setInviteLink(answer.inviteUrl);
            setSuccess(
              answer.emailedCount > 0
                ? { key: 'bulletin.worshipInviteSentCount', values: { count: answer.emailedCount } }
                : { key: 'bulletin.worshipInviteSent' },
            );
          }}
          onClose={() => setInviting(false)}
        />
      )}
      {clipItem && (
        <ClipDialog
          item={items.find((i) => i.id === clipItem.id) ?? clipItem}
          readOnly={!editing}
          onSave={(clips) => saveClips(clipItem, clips)}
          onClose={() => setClipItem(null)}
        />
      )}
    </div>
  );
}

function signInError(back: WorshipStepHost['signInReturn'], t: ReturnType<typeof useTranslate>): string | null {
  if (!back || back.outcome !== 'error') return null;
  if (back.reason === 'not_configured') return t('errors.youtube_oauth_not_configured');
  const key = `errors.${back.reason ?? ''}` as MessageKey;
  return back.reason && t(key) !== key ? t(key) : t('errors.youtube_oauth_failed');
}
