// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { backendRequest } from './request';
import { installSessionCredentials, storeApiKey } from './credentials';
import { jsonAnswer, installFakeService } from './testing';
import { fullUrl, rewriteLocalAddress } from './base';
import { setHostForTests, type Host } from './host';

// A session whose renewal hands out numbered tokens.
function fakeSession(state: { token: string | null; refresh: boolean }) {
  let renewals = 0;
  installSessionCredentials({
    validAccessToken: () => state.token,
    hasRefreshToken: () => state.refresh,
    renew: async () => {
      renewals++;
      return state.refresh ? (state.token = `renewed-${renewals}`) : null;
    },
  });
  return () => renewals;
}

afterEach(() => {
  installSessionCredentials(null);
  setHostForTests(null);
  localStorage.clear();
});

describe('backendRequest', () => {
  it('sends no Authorization but the client marker with neither session nor key', async () => {
    const calls = installFakeService(() => jsonAnswer(200, {}));
    await backendRequest('/v1/bulletins');
    expect(calls[0].headers.has('Authorization')).toBe(false);
    expect(calls[0].headers.get('X-Client')).toBe('pelorin-desktop');
    // A page the service served talks to its own origin.
    expect(calls[0].url).toBe(`${location.origin}/v1/bulletins`);
  });

  it('prefers a valid token to the API key, and uses the key only without a session', async () => {
    storeApiKey('  key-1  ');
    const calls = installFakeService(() => jsonAnswer(200, {}));
    await backendRequest('/v1/a');
    fakeSession({ token: 'tok', refresh: true });
    await backendRequest('/v1/b');
    expect(calls.map((c) => c.headers.get('Authorization'))).toEqual(['Bearer key-1', 'Bearer tok']);
  });

  it('renews an expired token before sending when a refresh token is stored', async () => {
    const renewals = fakeSession({ token: null, refresh: true });
    const calls = installFakeService(() => jsonAnswer(200, {}));
    await backendRequest('/v1/a');
    expect(renewals()).toBe(1);
    expect(calls[0].headers.get('Authorization')).toBe('Bearer renewed-1');
  });

  it('keeps a caller-set Authorization and X-Client, and lets multipart set its own type', async () => {
    const calls = installFakeService(() => jsonAnswer(200, {}));
    const form = new FormData();
    form.append('a', 'b');
    await backendRequest('/v1/x', {
      method: 'POST',
      body: form,
      headers: { Authorization: 'Bearer mine', 'X-Client': 'other', 'Content-Type': 'multipart/form-data' },
    });
    expect(calls[0].headers.get('Authorization')).toBe('Bearer mine');
    expect(calls[0].headers.get('X-Client')).toBe('other');
    expect(calls[0].headers.has('Content-Type')).toBe(false);
  });

  it('sends the refresh request without Authorization', async () => {
    fakeSession({ token: 'tok', refresh: true });
    const calls = installFakeService(() => jsonAnswer(200, {}));
    await backendRequest('/v1/auth/refresh', { method: 'POST' });
    expect(calls[0].headers.has('Authorization')).toBe(false);
  });

  it('on 401 renews once and repeats once; a second 401 is returned as it is', async () => {
    const renewals = fakeSession({ token: 'old', refresh: true });
    const calls = installFakeService(() => jsonAnswer(401, { error: 'unauthorized' }));
    const response = await backendRequest('/v1/bulletins');
    expect(response.status).toBe(401);
    expect(renewals()).toBe(1);
    expect(calls.map((c) => c.headers.get('Authorization'))).toEqual(['Bearer old', 'Bearer renewed-1']);
  });

  it('returns the repeated answer after a successful renewal', async () => {
    fakeSession({ token: 'old', refresh: true });
    installFakeService((call) =>
      call.headers.get('Authorization') === 'Bearer old' ? jsonAnswer(401, {}) : jsonAnswer(200, { ok: true }),
    );
    expect((await backendRequest('/v1/x')).status).toBe(200);
  });

  it.each([
    ['a path under /v1/auth/', '/v1/auth/session', true],
    ['no refresh token stored', '/v1/bulletins', false],
  ])('never repeats a 401 with %s', async (_name, path, refresh) => {
    const renewals = fakeSession({ token: 'old', refresh });
    const calls = installFakeService(() => jsonAnswer(401, {}));
    expect((await backendRequest(path)).status).toBe(401);
    expect(calls).toHaveLength(1);
    expect(renewals()).toBe(0);
  });
});

describe('addresses', () => {
  const host = { isDesktop: true, localOrigin: 'pelorin://app' } as Host;

  it.each([
    ['pelorin://app/v1/blobs/1/content?x=1', 'http://127.0.0.1:8787/v1/blobs/1/content?x=1'],
    ['PELORIN://APP/v1/blobs/1/content', 'http://127.0.0.1:8787/v1/blobs/1/content'],
    ['pelorin://app/assets/x.js', 'pelorin://app/assets/x.js'],
    ['https://elsewhere.example/v1/blobs/1', 'https://elsewhere.example/v1/blobs/1'],
    ['not a url', 'not a url'],
  ])('rewrites %s', (address, expected) => {
    setHostForTests(host);
    expect(rewriteLocalAddress(address)).toBe(expected);
  });

  it('takes a path beginning with http as the full address; inside the host the base is the build setting', () => {
    setHostForTests(host);
    expect(fullUrl('https://svc.example/v1/x')).toBe('https://svc.example/v1/x');
    expect(fullUrl('/v1/x')).toBe('http://127.0.0.1:8787/v1/x');
  });
});
