// The doxology video: a link or id of the recording that the doxology slide plays.
import { useEffect, useState } from 'react';
import { useTranslate } from '../../i18n';
import { CommittedText } from './CommittedText';
import type { BulletinEditing } from './context';
import { Hint } from './controls';
import { DEFAULT_DOXOLOGY_VIDEO_ID, parseVideoId, watchLink } from './videoId';

export function DoxologyField({ editing }: { readonly editing: BulletinEditing }) {
  const t = useTranslate();
  const stored = editing.record.doxologyYoutubeVideoId.trim();
  const effective = stored || DEFAULT_DOXOLOGY_VIDEO_ID;
  const shown = stored || watchLink(DEFAULT_DOXOLOGY_VIDEO_ID);
  const [invalid, setInvalid] = useState(false);
  // The field text is reset to what is shown after every commit, even one storing nothing new.
  const [generation, setGeneration] = useState(0);
  useEffect(() => setInvalid(false), [stored]);

  const commit = (text: string) => {
    if (!text.trim()) {
      if (stored !== DEFAULT_DOXOLOGY_VIDEO_ID) editing.setField('doxologyYoutubeVideoId', DEFAULT_DOXOLOGY_VIDEO_ID);
      setGeneration((g) => g + 1);
      return;
    }
    const id = parseVideoId(text);
    if (!id) {
      setInvalid(true);
      return;
    }
    if (id !== stored) editing.setField('doxologyYoutubeVideoId', id);
    setGeneration((g) => g + 1);
  };

  return (
    <div className="editor">
      <Hint>{t('bulletin.doxologyYoutubeHint')}</Hint>
      <CommittedText
        key={generation}
        label={t('bulletin.doxologyYoutubeLabel')}
        testId="doxology-link"
        value={shown}
        placeholder={watchLink(DEFAULT_DOXOLOGY_VIDEO_ID)}
        disabled={!editing.canManage}
        onInput={() => setInvalid(false)}
        onCommit={commit}
      />
      {invalid && (
        <p className="editor-error" role="alert">
          {t('bulletin.doxologyYoutubeInvalid')}
        </p>
      )}
      <p className="editor-note" data-testid="doxology-current">
        {t('bulletin.doxologyYoutubeReady', { id: effective })}
      </p>
    </div>
  );
}
