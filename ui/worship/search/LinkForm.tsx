// Adding songs by pasting a link to a video or to a whole playlist.
import { useState } from 'react';
import { useTranslate } from '../../i18n';
import type { PlaylistAnswer } from '../playlist';

export function LinkForm(props: {
  /** Resolves with the answer, or null when it failed (the caller shows why). */
  add(url: string): Promise<PlaylistAnswer | null>;
  readonly label: 'heading' | 'label';
}) {
  const t = useTranslate();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (!text.trim() || busy) return;
    setBusy(true);
    const answer = await props.add(text.trim());
    setBusy(false);
    if (answer) setText('');
  };
  return (
    <form
      className="stack link-form"
      // A bare video id or a link without its scheme is fine here: the service reads them all.
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      {props.label === 'heading' ? <h3>{t('playlists.addUrlLabel')}</h3> : null}
      <label className="stack">
        {props.label === 'label' && <span>{t('playlists.addUrlLabel')}</span>}
        <input
          className="input"
          type="url"
          inputMode="url"
          aria-label={t('playlists.addUrlLabel')}
          placeholder={t('playlists.addPlaceholder')}
          value={text}
          disabled={busy}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <p className="muted">{t('worshipSongs.urlHint')}</p>
      <div>
        <button type="submit" className="button button--primary" disabled={busy || !text.trim()}>
          {busy ? t('playlists.adding') : t('playlists.addConfirm')}
        </button>
      </div>
    </form>
  );
}
