// Searching the video service and adding found videos, in the video-card layout. Only the newest
// search's answers count; more results load as the list's end comes near.
import { useEffect, useReducer, useRef, useState } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate } from '../../i18n';
import { recordSearch, type PlaylistTarget } from '../api';
import type { PlaylistAnswer } from '../playlist';
import { canLoadMore, needsSearchKey, SEARCH_START, searchReducer, type SearchResult } from '../search';
import { PreviewDialog } from './PreviewDialog';
import { Recommendations } from './Recommendations';
import { SongCard } from './SongCard';

const NEAR_END_PX = 120;

export function SongSearch(props: {
  readonly target: PlaylistTarget;
  /** Video ids already in the playlist. */
  readonly known: ReadonlySet<string>;
  /** Resolves with the answer, or null when the add failed (the error is the screen's). */
  add(result: SearchResult): Promise<PlaylistAnswer | null>;
}) {
  const t = useTranslate();
  const [state, dispatch] = useReducer(searchReducer, SEARCH_START);
  const [adding, setAdding] = useState<string | null>(null);
  const [preview, setPreview] = useState<SearchResult | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const invitee = props.target.kind === 'invite';
  const generation = useRef(state.generation);
  generation.current = state.generation;

  const search = async () => {
    const query = state.query.trim();
    if (!query) {
      dispatch({ type: 'reset' });
      field.current?.blur();
      return;
    }
    const own = generation.current + 1;
    dispatch({ type: 'start', query });
    if (!invitee) recordSearch(query);
    try {
      dispatch({ type: 'answer', generation: own, answer: await props.target.search(query) });
    } catch (error) {
      dispatch({ type: 'failed', generation: own, error });
    }
  };

  const more = async () => {
    if (!canLoadMore(state)) return;
    const own = state.generation;
    dispatch({ type: 'more' });
    try {
      const answer = await props.target.search(state.lastQuery, state);
      dispatch({ type: 'moreAnswer', generation: own, answer });
    } catch (error) {
      dispatch({ type: 'moreFailed', generation: own, error });
    }
  };
  const moreRef = useRef(more);
  moreRef.current = more;
  useEffect(() => {
    if (!end.current || !list.current || typeof IntersectionObserver === 'undefined') return;
    const watcher = new IntersectionObserver((seen) => seen.some((e) => e.isIntersecting) && void moreRef.current(), {
      root: list.current,
      rootMargin: `0px 0px ${NEAR_END_PX}px 0px`,
    });
    watcher.observe(end.current);
    return () => watcher.disconnect();
  }, [state.results.length > 0]); // eslint-disable-line react-hooks/exhaustive-deps

  const add = async (result: SearchResult) => {
    if (adding || props.known.has(result.videoId)) return;
    setAdding(result.videoId);
    await props.add(result);
    setAdding(null);
  };

  const card = (result: SearchResult) => (
    <SongCard
      key={result.videoId}
      result={result}
      added={props.known.has(result.videoId)}
      adding={adding === result.videoId}
      anyAdding={adding !== null}
      onPreview={() => setPreview(result)}
      onAdd={() => void add(result)}
    />
  );

  return (
    <div className="stack song-search">
      <form
        className="song-search__bar"
        onSubmit={(event) => {
          event.preventDefault();
          void search();
        }}
      >
        {state.loading && <span className="spinner" aria-hidden="true" />}
        <input
          ref={field}
          className="input"
          type="search"
          aria-label={t('playlists.searchPlaceholder')}
          placeholder={t('playlists.searchPlaceholder')}
          value={state.query}
          disabled={adding !== null}
          onChange={(event) => dispatch({ type: 'type', query: event.target.value })}
        />
        {state.query.trim() && !state.loading && (
          <button
            type="button"
            className="icon-button"
            aria-label={t('search.clear')}
            onClick={() => dispatch({ type: 'reset' })}
          >
            ×
          </button>
        )}
        <button type="submit" className="button" disabled={!state.query.trim() || state.loading || adding !== null}>
          {state.loading ? t('search.searching') : t('search.button')}
        </button>
      </form>
      {state.loading && state.lastQuery && (
        <p className="muted" role="status">
          <span className="spinner" aria-hidden="true" /> {t('search.searching')}
        </p>
      )}
      {!state.searched && !state.loading && !invitee && <Recommendations card={card} />}
      {invitee && <p className="muted">{t('playlists.searchHint')}</p>}
      {state.error !== null && (
        <p className="error-text" role="alert">
          {needsSearchKey(state.error)
            ? t('worshipSongs.searchNeedsKey')
            : messageForFailure(state.error, 'youtube_search_failed', t)}
        </p>
      )}
      {state.searched && !state.loading && state.error === null && state.results.length === 0 && (
        <p className="muted">{t('playlists.searchNoResults')}</p>
      )}
      <div className="song-search__results" ref={list} data-testid="search-results">
        {state.results.map(card)}
        <div ref={end} aria-hidden="true" />
      </div>
      {state.loadingMore && <p className="muted">{t('search.loadingMore')}</p>}
      {preview && <PreviewDialog videoId={preview.videoId} title={preview.title} onClose={() => setPreview(null)} />}
    </div>
  );
}
