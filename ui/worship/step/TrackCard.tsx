// One song of the list: a header that opens the card, its details and clips, and for editors a
// menu with the clip editor and removal.
import { useEffect, useRef, useState } from 'react';
import { useTranslate } from '../../i18n';
import { clipsOf } from '../playback';
import type { PlaylistItem } from '../playlist';
import { Thumbnail } from '../Thumbnail';
import { watchLink } from '../videoId';
import { clipTagText } from './clipText';

export interface TrackActions {
  onRemove(item: PlaylistItem): void;
  onEditClips(item: PlaylistItem): void;
  onRemoveClip(item: PlaylistItem, index: number): void;
}

export function TrackCard(props: { readonly item: PlaylistItem; readonly editable: boolean } & TrackActions) {
  const t = useTranslate();
  const { item, editable } = props;
  const [open, setOpen] = useState(false);
  const clips = clipsOf(item);
  const zh = item.blob?.titleZhCn ?? item.blob?.titleZhTw;
  return (
    <div className="track-card" data-testid="track-card" data-item={item.id}>
      <div className="track-card__head">
        {/* The number is the place to grab the row by: the header button takes presses as clicks. */}
        <span className="track-card__number" aria-hidden="true" />
        <button type="button" className="track-card__toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          <Thumbnail videoId={item.youtubeVideoId} />
          <span className="track-card__title">{item.title}</span>
          <span aria-hidden="true">{open ? '▴' : '▾'}</span>
        </button>
        {editable && <TrackMenu {...props} hasClips={clips.length > 0} />}
      </div>
      {open && (
        <dl className="track-card__body">
          <dt>{t('bulletin.worshipSongTitle')}</dt>
          <dd>{item.title}</dd>
          {zh && zh !== item.title && (
            <>
              <dt>{t('metadata.titleZhCn')}</dt>
              <dd>{zh}</dd>
            </>
          )}
          {item.blob?.composer && (
            <>
              <dt>{t('bulletin.worshipSongComposer')}</dt>
              <dd>{item.blob.composer}</dd>
            </>
          )}
          {item.blob?.author && (
            <>
              <dt>{t('bulletin.worshipSongAuthor')}</dt>
              <dd>{item.blob.author}</dd>
            </>
          )}
          <dt>{t('bulletin.worshipSongYoutube')}</dt>
          <dd>
            <a href={item.youtubeUrl ?? watchLink(item.youtubeVideoId)} target="_blank" rel="noreferrer">
              {item.youtubeVideoId}
            </a>
          </dd>
          <div className="track-card__clips">
            {clips.map((clip, i) => (
              <span key={i} className={`clip-tag${clip.enabled === false ? ' clip-tag--skipped' : ''}`}>
                {clipTagText(clip, i, t)}
                {editable && (
                  <button
                    type="button"
                    aria-label={t('bulletin.worshipClipRemoveSegment')}
                    onClick={() => props.onRemoveClip(item, i)}
                  >
                    ×
                  </button>
                )}
              </span>
            ))}
            <button type="button" className="button button--quiet" onClick={() => props.onEditClips(item)}>
              {t('bulletin.worshipClipAdd')}
            </button>
            {clips.length > 0 && (
              <button type="button" className="button button--quiet" onClick={() => props.onEditClips(item)}>
                {t('bulletin.worshipClipView')}
              </button>
            )}
          </div>
        </dl>
      )}
    </div>
  );
}

function TrackMenu(props: { readonly item: PlaylistItem; readonly hasClips: boolean } & TrackActions) {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    const key = (event: KeyboardEvent) => event.key === 'Escape' && setOpen(false);
    document.addEventListener('pointerdown', outside);
    document.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('pointerdown', outside);
      document.removeEventListener('keydown', key);
    };
  }, [open]);
  const pick = (run: () => void) => () => {
    setOpen(false);
    run();
  };
  return (
    <div className="track-menu" ref={box}>
      <button
        type="button"
        className="icon-button"
        aria-label={t('bulletin.worshipTrackMore')}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        ⋯
      </button>
      {open && (
        <div className="track-menu__list" role="menu">
          <button type="button" role="menuitem" onClick={pick(() => props.onEditClips(props.item))}>
            {props.hasClips ? t('bulletin.worshipClipView') : t('bulletin.worshipClipAdd')}
          </button>
          <button type="button" role="menuitem" onClick={pick(() => props.onRemove(props.item))}>
            {t('playlists.removeTrackShort')}
          </button>
        </div>
      )}
    </div>
  );
}
