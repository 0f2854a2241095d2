import { describe, expect, it, vi } from 'vitest';
import { expectedThemeBlobs, normaliseRecordOnLoad, setField } from '../record';
import { builtInTemplateCache, themeOptionsAccess, type ThemeActionDeps } from './themeActions';
import { ThemeStore } from './themeStore';

const catalogue = {
  templates: { christmas: 'edited-xmas', custom_lantern1: 'lantern-own' },
  options: [{ key: 'custom_lantern1', kind: 'holiday', title: 'Lanterns', blobId: 'lantern-own' }],
};

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('theme store', () => {
  it('joins a running load unless forced, and notifies after a change', async () => {
    const answers = [deferred<unknown>(), deferred<unknown>()];
    let calls = 0;
    const store = new ThemeStore(() => (answers[calls++] as ReturnType<typeof deferred>).promise);
    const heard = vi.fn();
    store.subscribe(heard);
    const a = store.load();
    const b = store.load();
    expect(calls).toBe(1);
    const forced = store.load(true);
    expect(calls).toBe(2);
    answers[0]?.resolve(catalogue);
    answers[1]?.resolve({ templates: {}, options: [] });
    await Promise.all([a, b, forced]);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(store.templates()?.size).toBe(0);
  });

  it('keeps what it had when a load fails', async () => {
    let fail = false;
    const store = new ThemeStore(() =>
      fail ? Promise.reject(new Error('network_error')) : Promise.resolve(catalogue),
    );
    expect(store.templates()).toBeNull();
    await store.load();
    fail = true;
    await store.load();
    expect(store.templates()?.get('christmas')).toBe('edited-xmas');
    expect(store.titles().get('custom_lantern1')).toBe('Lanterns');
  });

  it('upserts and removes options with their map entries', async () => {
    const store = new ThemeStore(() => Promise.resolve(catalogue));
    await store.load();
    store.upsert({ key: 'custom_camp01', kind: 'activity', title: 'Camp', blobId: 'camp' });
    expect(store.templates()?.get('custom_camp01')).toBe('camp');
    expect(store.optionsOf('activity').map((o) => o.title)).toEqual(['Camp']);
    store.upsert({ key: 'custom_camp01', kind: 'activity', title: 'Youth camp', blobId: 'camp' });
    expect(store.optionsOf('activity').map((o) => o.title)).toEqual(['Youth camp']);
    store.remove('custom_lantern1');
    expect(store.option('custom_lantern1')).toBeUndefined();
    expect(store.templates()?.has('custom_lantern1')).toBe(false);
  });
});

describe('derived blob ids', () => {
  const map = new Map(Object.entries(catalogue.templates)).set('baptism', 'never');
  it.each([
    ['an edited holiday', { holidayCelebration: ' christmas ' }, 'edited-xmas', null],
    ['Baptism never gets one', { activitySelection: 'baptism' }, null, null],
    ['no choice', {}, null, null],
    ['a user option', { holidayCelebration: 'custom_lantern1' }, 'lantern-own', null],
  ])('%s', (_n, fields, holiday, activity) => {
    const record = normaliseRecordOnLoad({ id: 'b', serviceDate: '2026-12-20', ...fields });
    expect(expectedThemeBlobs(record, map)).toEqual({ holidayCelebrationBlobId: holiday, activityBlobId: activity });
  });

  it('takes the edited template at once on choosing, and leaves the ids alone before the store loads', () => {
    const record = normaliseRecordOnLoad({
      id: 'b',
      serviceDate: '2026-12-20',
      holidayCelebrationBlobId: 'from-service',
    });
    expect(setField(record, 'holidayCelebration', 'christmas', { themeTemplates: map }).holidayCelebrationBlobId).toBe(
      'edited-xmas',
    );
    expect(normaliseRecordOnLoad({ ...record }, {}).holidayCelebrationBlobId).toBe('from-service');
    expect(normaliseRecordOnLoad({ ...record }, { themeTemplates: map }).holidayCelebrationBlobId).toBeNull();
  });
});

describe('template manager rules', () => {
  function access(store: ThemeStore, overrides: Partial<ThemeActionDeps> = {}) {
    const sent: unknown[][] = [];
    const deps: ThemeActionDeps = {
      store,
      requests: {
        add: async (kind, title, blobId) => (
          sent.push(['add', kind, title, blobId]),
          { option: { key: 'custom_new001', kind, title, blobId } }
        ),
        rename: async (...a) => void sent.push(['rename', ...a]),
        remove: async (...a) => void sent.push(['remove', ...a]),
        setTemplate: async (...a) => void sent.push(['put', ...a]),
      },
      upload: async () => 'uploaded',
      builtIn: async (key) => (key === 'easter' ? new Uint8Array([1]) : null),
      fetchBlob: async () => new Uint8Array([2]),
      save: async (...a) => void sent.push(['save', a[1]]),
      ...overrides,
    };
    return { api: themeOptionsAccess(deps), sent };
  }

  it('restores a user option to its own upload and a built-in one to none', async () => {
    const store = new ThemeStore(() => Promise.resolve(catalogue));
    await store.load();
    const { api, sent } = access(store);
    await api.restore('custom_lantern1');
    await api.restore('christmas');
    expect(sent).toEqual([
      ['put', 'custom_lantern1', 'lantern-own'],
      ['put', 'christmas', null],
    ]);
    expect(store.templates()?.has('christmas')).toBe(false);
  });

  it('downloads the template in use, the built-in one, or says there is none', async () => {
    const store = new ThemeStore(() => Promise.resolve(catalogue));
    await store.load();
    const { api, sent } = access(store);
    expect(await api.download('christmas', 'Christmas')).toBe(true);
    expect(await api.download('easter', 'Easter')).toBe(true);
    expect(await api.download('outing', 'Outing')).toBe(false);
    expect(sent).toEqual([
      ['save', 'Christmas.pptx'],
      ['save', 'Easter.pptx'],
    ]);
  });

  it('refuses a blank name before uploading anything', async () => {
    const upload = vi.fn();
    const { api } = access(new ThemeStore(() => Promise.resolve(catalogue)), { upload });
    await expect(api.add('holiday', '  ', new File(['x'], 'a.pptx'))).rejects.toThrow('theme_title_required');
    expect(upload).not.toHaveBeenCalled();
  });

  it('caches built-in templates per key but not a failure', async () => {
    let calls = 0;
    const fetch = builtInTemplateCache(
      async (key) => (calls++, key === 'easter' && calls > 1 ? new Uint8Array([9]) : null),
    );
    expect(await fetch('easter')).toBeNull();
    expect(await fetch('easter')).toEqual(new Uint8Array([9]));
    expect(await fetch('easter')).toEqual(new Uint8Array([9]));
    expect(calls).toBe(2);
  });
});
