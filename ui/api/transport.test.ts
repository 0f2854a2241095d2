import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from './errors';
import { createDesktopHost, setHostForTests, type HostBridge } from './host';
import { rawFetch } from './transport';

// A host whose HTTP client fails the way the real one does: the channel rejects with the
// host's code and the transport library's English text.
function unreachableHost() {
  const bridge: HostBridge = {
    label: 'main',
    invoke: async () => {
      throw Object.assign(new Error("Couldn't connect to server"), { code: 'network_error' });
    },
    listen: () => () => undefined,
  };
  return createDesktopHost(bridge);
}

afterEach(() => {
  setHostForTests(null);
  vi.unstubAllGlobals();
});

describe('an unreachable service', () => {
  it.each([
    ['inside the desktop host', () => setHostForTests(unreachableHost())],
    ['in a browser', () => vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')))],
  ])('reads as network_error %s, never as the transport’s own words', async (_where, arrange) => {
    arrange();
    const failure = await rawFetch('http://127.0.0.1:9/v1/auth/login', { method: 'POST' }).catch((e) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure.code).toBe('network_error');
  });

  it('keeps an abort as it is', async () => {
    vi.stubGlobal('fetch', () => Promise.reject(new DOMException('The operation was aborted.', 'AbortError')));
    await expect(rawFetch('http://127.0.0.1:9/v1/x')).rejects.toMatchObject({ name: 'AbortError' });
  });
});
