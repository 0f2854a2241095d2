// The video search's state: results with their paging, and a generation number so that only
// the answer of the newest search (or reset) is ever used.
import { apiErrorCode } from '../api';

export interface SearchResult {
  readonly videoId: string;
  readonly title: string;
  readonly channelTitle?: string;
  readonly thumbnailUrl?: string;
}

export interface SearchAnswer {
  readonly results: readonly SearchResult[];
  readonly nextPageToken: string | null;
  readonly nextOffset: number;
  readonly hasMore: boolean;
}

export interface SearchState {
  readonly query: string;
  readonly lastQuery: string;
  readonly results: readonly SearchResult[];
  readonly loading: boolean;
  readonly loadingMore: boolean;
  /** The failure's error (a code or message), or null. */
  readonly error: unknown;
  readonly searched: boolean;
  readonly hasMore: boolean;
  readonly nextPageToken: string | null;
  readonly nextOffset: number;
  readonly generation: number;
}

/**
 * The service has no key for the video service: searching cannot work until an administrator
 * adds one, while adding a song by its link still does.
 */
export function needsSearchKey(error: unknown): boolean {
  return apiErrorCode(error) === 'youtube_not_configured';
}

export const SEARCH_START: SearchState = {
  query: '',
  lastQuery: '',
  results: [],
  loading: false,
  loadingMore: false,
  error: null,
  searched: false,
  hasMore: false,
  nextPageToken: null,
  nextOffset: 0,
  generation: 0,
};

export type SearchAction =
  | { type: 'type'; query: string }
  | { type: 'start'; query: string }
  | { type: 'answer'; generation: number; answer: SearchAnswer }
  | { type: 'failed'; generation: number; error: unknown }
  | { type: 'more' }
  | { type: 'moreAnswer'; generation: number; answer: SearchAnswer }
  | { type: 'moreFailed'; generation: number; error: unknown }
  | { type: 'reset' };

const NO_PAGING = { hasMore: false, nextPageToken: null, nextOffset: 0 } as const;

export function searchReducer(state: SearchState, action: SearchAction): SearchState {
  switch (action.type) {
    case 'type':
      return { ...state, query: action.query };
    case 'start':
      return {
        ...state,
        ...NO_PAGING,
        generation: state.generation + 1,
        lastQuery: action.query.trim(),
        results: [],
        error: null,
        loading: true,
        loadingMore: false,
      };
    case 'answer':
      if (action.generation !== state.generation) return state;
      return { ...state, ...pagingOf(action.answer), results: action.answer.results, searched: true, loading: false };
    case 'failed':
      if (action.generation !== state.generation) return state;
      return { ...state, ...NO_PAGING, results: [], error: action.error, searched: true, loading: false };
    case 'more':
      return { ...state, loadingMore: true };
    case 'moreAnswer': {
      if (action.generation !== state.generation) return state;
      const known = new Set(state.results.map((r) => r.videoId));
      const added = action.answer.results.filter((r) => !known.has(r.videoId) && known.add(r.videoId));
      return {
        ...state,
        ...pagingOf(action.answer),
        // An empty page ends paging whatever it says.
        hasMore: action.answer.results.length > 0 && action.answer.hasMore,
        results: [...state.results, ...added],
        loadingMore: false,
      };
    }
    case 'moreFailed':
      if (action.generation !== state.generation) return state;
      return { ...state, error: action.error, loadingMore: false };
    case 'reset':
      return { ...SEARCH_START, generation: state.generation + 1 };
  }
}

function pagingOf(answer: SearchAnswer) {
  return {
    hasMore: answer.hasMore === true,
    nextPageToken: answer.nextPageToken || null,
    nextOffset: Number.isFinite(answer.nextOffset) ? answer.nextOffset : 0,
  };
}

/** The query of a search request: a page token when continuing with one, else a non-zero offset. */
export function searchQuery(query: string, paging?: { nextPageToken: string | null; nextOffset: number }): string {
  const params = new URLSearchParams({ q: query.trim(), limit: '15' });
  if (paging?.nextPageToken) params.set('pageToken', paging.nextPageToken);
  else if (paging && paging.nextOffset !== 0) params.set('offset', String(paging.nextOffset));
  return params.toString();
}

export const canLoadMore = (s: SearchState): boolean => s.hasMore && !s.loading && !s.loadingMore;
