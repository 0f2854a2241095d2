// One found video: its picture opens the preview, the round button adds it.
import { apiBaseUrl } from '../../api';
import { useTranslate } from '../../i18n';
import type { SearchResult } from '../search';
import { resultThumbnail } from '../videoId';

export function SongCard(props: {
  readonly result: SearchResult;
  readonly added: boolean;
  readonly adding: boolean;
  readonly anyAdding: boolean;
  onPreview(): void;
  onAdd(): void;
}) {
  const t = useTranslate();
  const { result } = props;
  const picture = resultThumbnail(result.videoId, result.thumbnailUrl);
  const src = picture.startsWith('/') ? `${apiBaseUrl()}${picture}` : picture;
  const addLabel = props.added ? t('search.added') : props.adding ? t('playlists.adding') : t('search.add');
  return (
    <div className="song-card" data-testid="song-card" data-video={result.videoId}>
      <button
        type="button"
        className="song-card__thumb"
        aria-label={t('playlists.previewListeningTitle', { title: result.title })}
        title={t('playlists.previewListening')}
        onClick={props.onPreview}
      >
        <img src={src} alt="" loading="lazy" />
        <span aria-hidden="true">▶</span>
      </button>
      <div className="song-card__meta">
        <div className="song-card__text">
          {result.title}
          {result.channelTitle && <small>{result.channelTitle}</small>}
        </div>
        <button
          type="button"
          className="button song-card__add"
          aria-label={addLabel}
          title={addLabel}
          disabled={props.added || props.anyAdding}
          onClick={props.onAdd}
        >
          {props.added ? '✓' : props.adding ? <span className="spinner" aria-hidden="true" /> : '+'}
        </button>
      </div>
    </div>
  );
}
