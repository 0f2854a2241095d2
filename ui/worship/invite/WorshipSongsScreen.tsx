// The song page opened without signing in: an invited song leader (by the token of the link)
// or a signed-in user for a bulletin adds, removes, reorders and clips this Sunday's songs.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { ApiError } from '../../api';
import { useTranslate } from '../../i18n';
import { bulletinPlaylist, invitePlaylist, type PlaylistTarget } from '../api';
import { ClipDialog } from '../clips/ClipDialog';
import { clipsOf } from '../playback';
import type { PlaylistAnswer, PlaylistItem } from '../playlist';
import { LinkForm } from '../search/LinkForm';
import { SongSearch } from '../search/SongSearch';
import { TrackList } from '../step/TrackList';
import { usePlaylist } from '../step/usePlaylist';
import '../worship.css';

export interface WorshipSongsScreenProps {
  readonly inviteToken?: string;
  readonly bulletinId?: string;
}

/** The bulletin's playlist, opened on the service when it has none yet. */
async function readOrOpen(bulletinId: string): Promise<PlaylistAnswer> {
  const target = bulletinPlaylist(bulletinId);
  const first = await target.read();
  if (first.playlist) return first;
  const opened = await target.open();
  if (!opened.playlist) throw new ApiError('not_found');
  return { ...opened, bulletin: opened.bulletin ?? first.bulletin };
}

export function WorshipSongsScreen(props: WorshipSongsScreenProps) {
  const t = useTranslate();
  const invite = props.inviteToken;
  const target: PlaylistTarget | null = useMemo(
    () => (invite ? invitePlaylist(invite) : props.bulletinId ? bulletinPlaylist(props.bulletinId) : null),
    [invite, props.bulletinId],
  );
  const read = useMemo(
    () => (!invite && props.bulletinId ? () => readOrOpen(props.bulletinId!) : undefined),
    [invite, props.bulletinId],
  );
  const playlist = usePlaylist(target, read);
  const [loaded, setLoaded] = useState(false);
  const [clipItem, setClipItem] = useState<PlaylistItem | null>(null);
  const fallback = invite ? 'invalid_invite_token' : 'load_playlist_failed';
  useEffect(() => {
    void playlist.load(fallback).finally(() => setLoaded(true));
  }, [target]); // eslint-disable-line react-hooks/exhaustive-deps

  const card = (body: ReactNode) => (
    <main className={invite || !target ? 'worship-songs worship-songs--invite' : 'worship-songs'}>
      <div className="worship-songs__card card stack">
        {(invite || !target) && (
          <header className="stack">
            <strong>{t('app.name')}</strong>
            <h1>{t('worshipSongs.inviteLandingTitle')}</h1>
          </header>
        )}
        {body}
      </div>
    </main>
  );

  if (!target) {
    return card(
      <p className="error-text" role="alert">
        {t('worshipSongs.inviteMissingToken')}
      </p>,
    );
  }
  const answer = playlist.answer;
  if (!answer) {
    return card(
      !loaded || playlist.loading ? (
        <p className="muted" role="status">
          {t('worshipSongs.loading')}
        </p>
      ) : (
        <p className="error-text" role="alert">
          {playlist.error}
        </p>
      ),
    );
  }

  const heading = {
    date: answer.bulletin?.serviceDate ?? '',
    time: answer.bulletin?.serviceTime ?? '',
    title: answer.playlist?.title ?? '',
  };
  const items = answer.items;
  const known = new Set(items.map((i) => i.youtubeVideoId));
  return card(
    <>
      {invite ? (
        <>
          <p>{t('worshipSongs.inviteLandingIntro', heading)}</p>
          <div className="worship-songs__banner" role="note">
            <p>{t('worshipSongs.inviteSyncHint')}</p>
            <p className="muted">{t('worshipSongs.inviteGuestHint')}</p>
          </div>
        </>
      ) : (
        <header className="stack">
          <h1>{t('worshipSongs.title')}</h1>
          <p>{t('worshipSongs.intro', heading)}</p>
        </header>
      )}
      <section className="stack" aria-label={t(invite ? 'worshipSongs.inviteAddSection' : 'worshipSongs.addSection')}>
        <h2>{t(invite ? 'worshipSongs.inviteAddSection' : 'worshipSongs.addSection')}</h2>
        <LinkForm label="label" add={(url) => playlist.add({ url })} />
        <SongSearch
          target={target}
          known={known}
          add={(r) => playlist.add({ items: [{ videoId: r.videoId, title: r.title }] })}
        />
      </section>
      <section className="stack">
        <h2>{t('worshipSongs.listSection', { count: items.length })}</h2>
        {items.length === 0 && <p className="muted">{t('worshipSongs.empty')}</p>}
        {items.length > 1 && (
          <p className="muted">{t(invite ? 'worshipSongs.inviteReorderHint' : 'bulletin.worshipReorderHint')}</p>
        )}
        {items.length > 0 && (
          <TrackList
            items={items}
            editable
            onMove={(from, to) => void playlist.reorder(from, to)}
            onRemove={(item) => void playlist.remove(item.id)}
            onEditClips={setClipItem}
            onRemoveClip={(item, index) => {
              const rest = clipsOf(item).filter((_, i) => i !== index);
              void playlist.setClips(item.id, rest.length > 0 ? rest : null).catch(() => undefined);
            }}
          />
        )}
      </section>
      {playlist.notice && (
        <p className="worship-line--ok" role="status">
          {t(playlist.notice.key, playlist.notice.values)}
        </p>
      )}
      {playlist.error && (
        <p className="error-text" role="alert">
          {playlist.error}
        </p>
      )}
      {clipItem && (
        <ClipDialog
          item={items.find((i) => i.id === clipItem.id) ?? clipItem}
          readOnly={false}
          onSave={(clips) => playlist.setClips(clipItem.id, clips)}
          onClose={() => setClipItem(null)}
        />
      )}
    </>,
  );
}
