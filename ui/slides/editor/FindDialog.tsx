// Find and replace on the current slide: the match count as you type, Replace All as one edit.
import { useState } from 'react';
import { useTranslate } from '../../i18n';
import { RIBBON_ATTRIBUTE } from '../TextEditor';
import type { EditorSession } from './session';

export function FindDialog(props: { session: EditorSession; replace: boolean; onClose: () => void }) {
  const t = useTranslate();
  const { session } = props;
  const [find, setFind] = useState('');
  const [replacement, setReplacement] = useState('');
  const [matchCase, setMatchCase] = useState(false);
  const [replaced, setReplaced] = useState<number | null>(null);
  const count = find ? session.matches(find, matchCase) : 0;
  const ribbon = { [RIBBON_ATTRIBUTE]: '' };
  return (
    <div
      className="slide-editor__dialog"
      role="dialog"
      aria-label={t(props.replace ? 'ppt.ribbon.replace' : 'ppt.ribbon.find')}
      {...ribbon}
    >
      <label className="field">
        <span>{t('ppt.ribbon.findWhat')}</span>
        <input
          className="input"
          autoFocus
          value={find}
          onChange={(e) => {
            setFind(e.target.value);
            setReplaced(null);
          }}
        />
      </label>
      {props.replace && (
        <label className="field">
          <span>{t('ppt.ribbon.replaceWith')}</span>
          <input className="input" value={replacement} onChange={(e) => setReplacement(e.target.value)} />
        </label>
      )}
      <label className="slide-editor__check">
        <input type="checkbox" checked={matchCase} onChange={(e) => setMatchCase(e.target.checked)} />
        {t('ppt.ribbon.matchCase')}
      </label>
      <p className="slide-editor__dialog-status" role="status">
        {replaced !== null
          ? t('ppt.ribbon.replacedCount', { count: replaced })
          : find
            ? count
              ? t('ppt.ribbon.matchCount', { count })
              : t('ppt.ribbon.noMatch')
            : null}
      </p>
      <div className="cluster">
        {props.replace && (
          <button
            type="button"
            className="button button--primary"
            disabled={!find || !count}
            onClick={() => setReplaced(session.replaceAll(find, replacement, matchCase))}
          >
            {t('ppt.ribbon.replaceAll')}
          </button>
        )}
        <button type="button" className="button button--quiet" onClick={props.onClose}>
          {t('common.close')}
        </button>
      </div>
    </div>
  );
}
