import { describe, expect, it } from 'vitest';
import { SEARCH_START, searchQuery, searchReducer, type SearchAnswer, type SearchState } from './search';

const r = (videoId: string) => ({ videoId, title: videoId });
const answer = (ids: string[], more: Partial<SearchAnswer> = {}): SearchAnswer => ({
  results: ids.map(r),
  nextPageToken: null,
  nextOffset: 0,
  hasMore: true,
  ...more,
});

function run(...actions: Parameters<typeof searchReducer>[1][]): SearchState {
  return actions.reduce(searchReducer, SEARCH_START);
}

describe('search state', () => {
  it('ignores the answer of an older search', () => {
    const s = run({ type: 'start', query: 'a' }, { type: 'start', query: 'b' });
    const late = searchReducer(s, { type: 'answer', generation: 1, answer: answer(['old']) });
    expect(late).toBe(s);
    const fresh = searchReducer(late, { type: 'answer', generation: 2, answer: answer(['new']) });
    expect(fresh.results.map((x) => x.videoId)).toEqual(['new']);
    expect(fresh).toMatchObject({ loading: false, searched: true, lastQuery: 'b' });
  });

  it('appends a page without videos already listed and keeps the answer’s has-more', () => {
    const s = run(
      { type: 'start', query: 'a' },
      { type: 'answer', generation: 1, answer: answer(['x', 'y']) },
      { type: 'more' },
      { type: 'moreAnswer', generation: 1, answer: answer(['y', 'z', 'z'], { hasMore: false }) },
    );
    expect(s.results.map((x) => x.videoId)).toEqual(['x', 'y', 'z']);
    expect(s.hasMore).toBe(false);
  });

  it.each([
    ['all already listed keeps has-more', ['x'], true, true],
    ['an empty page ends paging', [], true, false],
  ])('%s', (_name, ids, hasMore, expected) => {
    const s = run(
      { type: 'start', query: 'a' },
      { type: 'answer', generation: 1, answer: answer(['x']) },
      { type: 'moreAnswer', generation: 1, answer: answer(ids, { hasMore }) },
    );
    expect(s.hasMore).toBe(expected);
    expect(s.results).toHaveLength(1);
  });

  it('drops a page that arrives after a reset', () => {
    const s = run({ type: 'start', query: 'a' }, { type: 'reset' });
    expect(searchReducer(s, { type: 'moreAnswer', generation: 1, answer: answer(['x']) })).toBe(s);
    expect(s).toMatchObject({ query: '', results: [], generation: 2 });
  });

  it('clears results and paging on a failure', () => {
    const s = run(
      { type: 'start', query: 'a' },
      { type: 'failed', generation: 1, error: new Error('youtube_quota_exceeded') },
    );
    expect(s).toMatchObject({ results: [], hasMore: false, searched: true, loading: false });
  });
});

describe('search request query', () => {
  it.each([
    [undefined, 'q=hymn&limit=15'],
    [{ nextPageToken: 'T', nextOffset: 15 }, 'q=hymn&limit=15&pageToken=T'],
    [{ nextPageToken: null, nextOffset: 15 }, 'q=hymn&limit=15&offset=15'],
    [{ nextPageToken: null, nextOffset: 0 }, 'q=hymn&limit=15'],
  ])('%j', (paging, expected) => expect(searchQuery(' hymn ', paging)).toBe(expected));
});
