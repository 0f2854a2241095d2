// The clip segments of one song: read-only as a list, or as rows with names, a Play switch and
// start and end pickers, each change saved by the rules of useClipRows.
import { useRef, useState } from 'react';
import { useTranslate } from '../../i18n';
import { formatClock, MAX_CLIP_ROWS, NO_LENGTH_LIMIT, pickerBounds, type ClipRow } from '../clipRows';
import { Modal } from '../Modal';
import { clipsOf } from '../playback';
import type { PlaylistItem } from '../playlist';
import { clipTagText } from '../step/clipText';
import { TimePicker } from './TimePicker';
import { useClipRows, type SaveClips } from './useClipRows';

export function ClipDialog(props: {
  readonly item: PlaylistItem;
  readonly readOnly: boolean;
  readonly onSave?: SaveClips;
  onClose(): void;
}) {
  const t = useTranslate();
  const { item } = props;
  const editable = !props.readOnly && !!props.onSave;
  return (
    <Modal label={t('bulletin.worshipClipModalTitle')} onClose={props.onClose} className="clip-dialog">
      <div className="worship-modal__head">
        <div>
          <h2>{t('bulletin.worshipClipModalTitle')}</h2>
          <p className="muted">{item.title}</p>
        </div>
        <button type="button" className="icon-button" aria-label={t('metadata.close')} onClick={props.onClose}>
          ×
        </button>
      </div>
      {editable ? <ClipRows item={item} save={props.onSave!} onClose={props.onClose} /> : <ClipList item={item} />}
      <div className="worship-modal__foot">
        <button type="button" className="button" onClick={props.onClose}>
          {t('common.close')}
        </button>
      </div>
    </Modal>
  );
}

function ClipList({ item }: { readonly item: PlaylistItem }) {
  const t = useTranslate();
  const clips = clipsOf(item);
  if (clips.length === 0) return <p className="muted">{t('bulletin.worshipClipEmpty')}</p>;
  return (
    <ul>
      {clips.map((clip, i) => (
        <li key={i}>{clipTagText(clip, i, t)}</li>
      ))}
    </ul>
  );
}

function ClipRows(props: { readonly item: PlaylistItem; readonly save: SaveClips; onClose(): void }) {
  const t = useTranslate();
  const clip = useClipRows(props.item, props.save);
  const busy = clip.saving;
  const lengthLine = clip.asking
    ? t('bulletin.worshipClipDurationLoading')
    : clip.length === null
      ? t('bulletin.worshipClipDurationUnknown')
      : t('bulletin.worshipClipVideoDuration', { duration: formatClock(clip.length) });
  return (
    <div className="stack" data-testid="clip-rows">
      <div className="worship-step__row">
        <button
          type="button"
          className="button"
          disabled={busy || clip.rows.length >= MAX_CLIP_ROWS}
          onClick={() => clip.add()}
        >
          {t('bulletin.worshipClipAddSegment')}
        </button>
        {clipsOf(props.item).length > 0 && (
          <button
            type="button"
            className="button button--quiet"
            disabled={busy}
            onClick={() => void clip.clear().then((close) => close && props.onClose())}
          >
            {t('bulletin.worshipClipClear')}
          </button>
        )}
        <span className="muted" role="status">
          {lengthLine}
        </span>
      </div>
      {clip.rows.map((row, i) => (
        <Row key={i} index={i} row={row} clip={clip} savedLabel={clipsOf(props.item)[i]?.label ?? ''} />
      ))}
      {clip.rows.every((r) => !r.enabled) && <p className="muted">{t('bulletin.worshipClipAllSkipped')}</p>}
      {clip.error && (
        <p className="error-text" role="alert">
          {clip.error}
        </p>
      )}
    </div>
  );
}

function Row(props: {
  readonly index: number;
  readonly row: ClipRow;
  readonly savedLabel: string;
  readonly clip: ReturnType<typeof useClipRows>;
}) {
  const t = useTranslate();
  const { row, index, clip } = props;
  const [naming, setNaming] = useState(false);
  const cancelled = useRef(false);
  const bounds = pickerBounds(row, clip.length);
  const disabled = clip.saving || clip.asking;
  const name = row.label.trim() || t('bulletin.worshipClipUntitled', { n: index + 1 });
  return (
    <div className={`clip-row${row.enabled ? '' : ' clip-row--skipped'}`} data-testid="clip-row">
      <div className="clip-row__top">
        {naming ? (
          <input
            className="input clip-row__name"
            aria-label={t('bulletin.worshipClipLabel')}
            placeholder={t('bulletin.worshipClipLabelPlaceholder')}
            value={row.label}
            autoFocus
            onFocus={(event) => event.currentTarget.select()}
            onChange={(event) => clip.change(index, { label: event.target.value })}
            onKeyDown={(event) => {
              if (event.key === 'Enter') event.currentTarget.blur();
              if (event.key === 'Escape') {
                event.preventDefault();
                cancelled.current = true;
                clip.change(index, { label: props.savedLabel });
                setNaming(false);
              }
            }}
            onBlur={() => {
              if (!cancelled.current) clip.commit();
              cancelled.current = false;
              setNaming(false);
            }}
          />
        ) : (
          <span className="clip-row__name">
            {name}
            {!row.enabled && ` · ${t('bulletin.worshipClipSkipped')}`}
          </span>
        )}
        {!naming && (
          <button
            type="button"
            className="icon-button"
            aria-label={t('bulletin.worshipClipEditLabel')}
            title={t('bulletin.worshipClipEditLabel')}
            disabled={clip.saving}
            onClick={() => setNaming(true)}
          >
            ✎
          </button>
        )}
        <label className="cluster">
          <input type="checkbox" checked={row.enabled} disabled={clip.saving} onChange={() => clip.toggle(index)} />
          {t('bulletin.worshipClipPlay')}
        </label>
        {clip.rows.length > 1 && (
          <button
            type="button"
            className="button button--quiet"
            disabled={clip.saving}
            onClick={() => clip.remove(index)}
          >
            {t('bulletin.worshipClipRemoveSegment')}
          </button>
        )}
      </div>
      <div className="clip-row__top">
        <TimePicker
          label={t('bulletin.worshipClipStart')}
          value={row.start}
          min={bounds.start.min}
          max={bounds.start.max}
          disabled={disabled}
          onChange={(start) => clip.change(index, { start })}
          onCommit={clip.commit}
        />
        –
        <TimePicker
          label={t('bulletin.worshipClipEnd')}
          value={bounds.end.shown}
          min={bounds.end.min}
          max={bounds.end.max ?? NO_LENGTH_LIMIT}
          disabled={disabled}
          onChange={(end) => clip.change(index, { end })}
          onCommit={clip.commit}
        />
      </div>
    </div>
  );
}
