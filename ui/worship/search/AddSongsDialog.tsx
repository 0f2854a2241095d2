// "Add songs" of the worship step: searching, or a link and the account's playlists.
import { useState } from 'react';
import { useTranslate } from '../../i18n';
import type { BulletinPlaylist } from '../api';
import { Modal } from '../Modal';
import type { PlaylistAnswer } from '../playlist';
import { LinkForm } from './LinkForm';
import { SongSearch } from './SongSearch';
import { AccountImport } from './AccountImport';

export function AddSongsDialog(props: {
  readonly target: BulletinPlaylist;
  readonly known: ReadonlySet<string>;
  readonly initialTab: 'search' | 'youtube';
  readonly signInError: string | null;
  /** A failed addition or import, shown in the dialog (the page behind it is covered). */
  readonly error: string | null;
  /** Takes an addition's answer; null when it failed. */
  add(body: { url: string } | { items: { videoId: string; title: string }[] }): Promise<PlaylistAnswer | null>;
  importPlaylist(id: string): Promise<boolean>;
  onClose(): void;
}) {
  const t = useTranslate();
  const [tab, setTab] = useState(props.initialTab);
  const tabButton = (id: 'search' | 'youtube', label: string) => (
    <button type="button" role="tab" aria-selected={tab === id} onClick={() => setTab(id)}>
      {label}
    </button>
  );
  return (
    <Modal label={t('bulletin.worshipAddSongs')} onClose={props.onClose} className="add-songs">
      <div className="worship-modal__head">
        <h2>{t('bulletin.worshipAddSongs')}</h2>
        <button type="button" className="button" onClick={props.onClose}>
          {t('common.close')}
        </button>
      </div>
      <div className="worship-tabs" role="tablist">
        {tabButton('search', t('bulletin.worshipAddSongsTabSearch'))}
        {tabButton('youtube', t('bulletin.worshipAddSongsTabYoutube'))}
      </div>
      {props.error && (
        <p className="error-text" role="alert">
          {props.error}
        </p>
      )}
      {tab === 'search' ? (
        <SongSearch
          target={props.target}
          known={props.known}
          add={(r) => props.add({ items: [{ videoId: r.videoId, title: r.title }] })}
        />
      ) : (
        <div className="stack">
          <LinkForm label="heading" add={(url) => props.add({ url })} />
          <AccountImport signInError={props.signInError} importPlaylist={props.importPlaylist} />
        </div>
      )}
    </Modal>
  );
}
