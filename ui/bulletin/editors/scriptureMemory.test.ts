import { describe, expect, it } from 'vitest';
import { normaliseRecordOnLoad } from '../record';
import {
  SCRIPTURE_MEMORY_PREFIX,
  pruneScriptureMemory,
  recalledScripture,
  isScriptureChoice,
  rememberScripture,
  scriptureToRestore,
  type KeyValueStore,
} from './scriptureMemory';

class MapStore implements KeyValueStore {
  readonly map = new Map<string, string>();
  get length() {
    return this.map.size;
  }
  key(i: number) {
    return [...this.map.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.map.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.map.set(k, v);
  }
  removeItem(k: string) {
    this.map.delete(k);
  }
}

const now = new Date('2026-06-14T10:00:00Z');
const day = 86_400_000;
const choice = { scriptureBook: '诗篇 Psalms', scriptureReference: '23:1-6' };

describe('scripture memory', () => {
  it('remembers only complete choices, under the record id', () => {
    const store = new MapStore();
    rememberScripture(store, 'b1', { scriptureBook: '诗篇 Psalms', scriptureReference: '' }, now);
    expect(store.length).toBe(0);
    rememberScripture(store, 'b1', choice, now);
    expect(JSON.parse(store.getItem(`${SCRIPTURE_MEMORY_PREFIX}b1`)!)).toEqual({
      bulletinId: 'b1',
      ...choice,
      savedAt: now.toISOString(),
    });
    expect(recalledScripture(store, 'b1')).toEqual(choice);
  });

  it('prunes expired, unreadable and empty entries and leaves other keys alone', () => {
    const store = new MapStore();
    rememberScripture(store, 'fresh', choice, new Date(now.getTime() - 29 * day));
    rememberScripture(store, 'old', choice, new Date(now.getTime() - 31 * day));
    store.setItem(`${SCRIPTURE_MEMORY_PREFIX}broken`, '{not json');
    store.setItem(
      `${SCRIPTURE_MEMORY_PREFIX}empty`,
      JSON.stringify({ bulletinId: 'empty', savedAt: now.toISOString() }),
    );
    store.setItem('pelorin.theme', 'dark');
    pruneScriptureMemory(store, now);
    expect([...store.map.keys()].sort()).toEqual([`${SCRIPTURE_MEMORY_PREFIX}fresh`, 'pelorin.theme']);
  });

  it('prefers the service for managers and falls back to the local entry', async () => {
    const store = new MapStore();
    rememberScripture(store, 'b1', choice, now);
    const remote = { scriptureBook: '箴言 Proverbs', scriptureReference: '3:5-6' };
    const cases: [boolean, () => Promise<unknown>, unknown][] = [
      [true, async () => remote, remote],
      [true, async () => null, choice],
      [true, async () => Promise.reject(new Error('network_error')), choice],
      [true, async () => ({ scriptureBook: '箴言 Proverbs', scriptureReference: '' }), choice],
    ];
    for (const [canManage, fetch, expected] of cases) {
      expect(await scriptureToRestore(store, 'b1', canManage, fetch as never)).toEqual(expected);
    }
    let asked = false;
    const reader = await scriptureToRestore(store, 'b1', false, async () => ((asked = true), remote));
    expect([reader, asked]).toEqual([choice, false]);
    expect(await scriptureToRestore(new MapStore(), 'b2', false, async () => null)).toBeNull();
  });
});

describe('scripture memory and the record defaults', () => {
  // A record opened without a reading already holds the sample reading of the defaults when the
  // editors first see it; the memory must still fill it, and must not be overwritten by it.
  it('fills a cleared reading back from the memory, which the sample does not overwrite', async () => {
    const store = new MapStore();
    rememberScripture(store, 'b1', choice, now);
    const opened = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', scriptureBook: '' });
    expect(isScriptureChoice(opened)).toBe(false);
    rememberScripture(store, 'b1', opened, now);
    const sample = { scriptureBook: opened.scriptureBook, scriptureReference: opened.scriptureReference };
    expect(await scriptureToRestore(store, 'b1', true, async () => sample)).toEqual(choice);
  });
});
