// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backendRequest, setTransport } from '../api';
import { bodyJson, jsonAnswer, installFakeService, type RecordedCall } from '../api/testing';
import { checkSession, register, renewSession } from './session';
import { currentUser, saveSession, storedRefreshToken, storedUser, validAccessToken } from './sessionStore';

const NOW = Date.parse('2026-03-01T12:00:00Z');
const user = { id: 'u1', email: 'ann@example.org', firstName: 'Ann', lastName: 'Lee', role: 'admin' };
const inSeconds = (s: number) => new Date(NOW + s * 1000).toISOString();

const KEYS = [
  'file-service-auth-token',
  'file-service-auth-expires',
  'file-service-auth-user',
  'file-service-auth-refresh',
];
const COOKIES = ['fs_auth_token', 'fs_auth_expires', 'fs_auth_user', 'fs_auth_refresh'];
const cookieNames = () =>
  document.cookie
    .split(';')
    .map((c) => c.split('=')[0].trim())
    .filter(Boolean);

function storeSession(expiresInSeconds: number, refreshToken = 'refresh-1') {
  saveSession({ token: 'access-1', expiresAt: inSeconds(expiresInSeconds), user, refreshToken }, NOW);
}

function renewedAnswer(n = 2) {
  return jsonAnswer(200, { token: `access-${n}`, expiresAt: inSeconds(3600), user, refreshToken: `refresh-${n}` });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
});

afterEach(() => {
  vi.useRealTimers();
  setTransport(null);
  localStorage.clear();
  for (const name of cookieNames()) document.cookie = `${name}=; Max-Age=0; Path=/`;
});

describe('stored session', () => {
  it.each([
    [59, null],
    [61, 'access-1'],
  ])('a token expiring in %i s gives %s', (seconds, token) => {
    storeSession(seconds);
    expect(validAccessToken()).toBe(token);
  });

  it('mirrors every entry in a cookie and reads it back when storage lost it', () => {
    storeSession(3600);
    expect(cookieNames().sort()).toEqual([...COOKIES].sort());
    localStorage.clear();
    expect(storedUser()?.email).toBe('ann@example.org');
    expect(localStorage.getItem('file-service-auth-refresh')).toBe(null);
    expect(storedRefreshToken()).toBe('refresh-1');
    expect(localStorage.getItem('file-service-auth-refresh')).toBe('refresh-1');
  });

  it('keeps the stored refresh token when an answer brings an empty one', () => {
    storeSession(3600);
    saveSession({ token: 't', expiresAt: inSeconds(3600), user, refreshToken: '  ' }, NOW);
    expect(storedRefreshToken()).toBe('refresh-1');
  });

  it('counts a broken stored user as no user', () => {
    storeSession(3600);
    localStorage.setItem('file-service-auth-user', '{not json');
    expect(currentUser()).toBeNull();
  });
});

describe('renewal', () => {
  it('two requests meeting an expired token cause one refresh', async () => {
    storeSession(30);
    const calls = installFakeService((call) =>
      call.path === '/v1/auth/refresh' ? renewedAnswer() : jsonAnswer(200, {}),
    );
    await Promise.all([backendRequest('/v1/bulletins'), backendRequest('/v1/admin/users')]);
    const refreshes = calls.filter((c) => c.path === '/v1/auth/refresh');
    expect(refreshes).toHaveLength(1);
    expect(bodyJson(refreshes[0])).toEqual({ refreshToken: 'refresh-1' });
    expect(refreshes[0].headers.has('Authorization')).toBe(false);
    const others = calls.filter((c) => c.path !== '/v1/auth/refresh');
    expect(others.map((c) => c.headers.get('Authorization'))).toEqual(['Bearer access-2', 'Bearer access-2']);
    expect(storedRefreshToken()).toBe('refresh-2');
  });

  it('a refresh answered 401 removes all four entries and their cookies', async () => {
    storeSession(30);
    installFakeService(() => jsonAnswer(401, { error: 'invalid_refresh_token' }));
    await expect(renewSession()).resolves.toBeNull();
    expect(KEYS.map((key) => localStorage.getItem(key))).toEqual([null, null, null, null]);
    expect(cookieNames()).toEqual([]);
  });

  it.each([
    ['a 500 answer', () => jsonAnswer(500, { error: 'api_unavailable' })],
    [
      'a network failure',
      (): Response => {
        throw new TypeError('Failed to fetch');
      },
    ],
  ])('%s keeps the session and yields no token', async (_name, answer) => {
    storeSession(30);
    installFakeService(answer);
    await expect(renewSession()).resolves.toBeNull();
    expect(KEYS.every((key) => localStorage.getItem(key) !== null)).toBe(true);
  });

  it('starts a new renewal once the previous one finished', async () => {
    storeSession(30);
    const calls = installFakeService(() => renewedAnswer());
    await renewSession();
    await renewSession();
    expect(calls).toHaveLength(2);
  });
});

describe('checkSession', () => {
  const sessionAnswer = () => jsonAnswer(200, { expiresAt: inSeconds(1800), user: { ...user, firstName: 'Anna' } });

  it('saves the answer with the token in use', async () => {
    storeSession(3600);
    const calls = installFakeService(sessionAnswer);
    expect((await checkSession())?.firstName).toBe('Anna');
    expect(calls[0].headers.get('Authorization')).toBe('Bearer access-1');
    expect(localStorage.getItem('file-service-auth-expires')).toBe(inSeconds(1800));
  });

  it('on 401 renews and asks again itself', async () => {
    storeSession(3600);
    const calls = installFakeService((call) => {
      if (call.path === '/v1/auth/refresh') return renewedAnswer();
      return call.headers.get('Authorization') === 'Bearer access-1' ? jsonAnswer(401, {}) : sessionAnswer();
    });
    expect((await checkSession())?.firstName).toBe('Anna');
    expect(calls.map((c: RecordedCall) => c.path)).toEqual([
      '/v1/auth/session',
      '/v1/auth/refresh',
      '/v1/auth/session',
    ]);
    expect(validAccessToken()).toBe('access-2');
  });

  it('on 401 with a refused renewal ends the session', async () => {
    storeSession(3600);
    installFakeService(() => jsonAnswer(401, {}));
    expect(await checkSession()).toBeNull();
    expect(storedUser()).toBeNull();
  });

  it.each([
    ['another error status', () => jsonAnswer(503, { error: 'api_unavailable' })],
    [
      'a network failure',
      (): Response => {
        throw new TypeError('Failed to fetch');
      },
    ],
  ])('keeps the stored user on %s', async (_name, answer) => {
    storeSession(3600);
    installFakeService(answer);
    expect((await checkSession())?.firstName).toBe('Ann');
    expect(storedUser()?.firstName).toBe('Ann');
  });
});

it('registering without a last name sends an empty lastName', async () => {
  const calls = installFakeService(() => renewedAnswer());
  await register({ email: 'b@example.org', password: 'password1', firstName: 'Bo' });
  expect(bodyJson(calls[0])).toEqual({ email: 'b@example.org', password: 'password1', firstName: 'Bo', lastName: '' });
  expect(storedUser()?.email).toBe('ann@example.org');
});
