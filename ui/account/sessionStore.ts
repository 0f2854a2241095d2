import { readStored, removeStored, writeStored } from '../api';
import { restoreUser, type User } from '../frame';
import { SESSION_ENTRIES } from './sessionEntries';

// The session lives in local storage, each entry mirrored in a cookie of the interface's
// origin so a page served from a real web origin finds it too.
const ENTRIES = SESSION_ENTRIES;
type Entry = keyof typeof ENTRIES;

const ONE_YEAR_S = 31_536_000;
const RENEW_AHEAD_MS = 60_000;

function cookieJar(): Document | null {
  return typeof document === 'undefined' ? null : document;
}

function writeCookie(name: string, value: string, maxAgeSeconds: number): void {
  const doc = cookieJar();
  if (!doc) return;
  const secure = typeof location !== 'undefined' && location.protocol === 'https:' ? '; Secure' : '';
  // Some engines keep an emptied cookie on Max-Age=0 alone; a past expiry removes it everywhere.
  const gone = maxAgeSeconds === 0 ? '; Expires=Thu, 01 Jan 1970 00:00:00 GMT' : '';
  try {
    doc.cookie = `${name}=${encodeURIComponent(value)}; Path=/; Max-Age=${maxAgeSeconds}${gone}; SameSite=Lax${secure}`;
  } catch {
    // cookies may be disabled; storage alone still works
  }
}

function readCookie(name: string): string | null {
  const doc = cookieJar();
  if (!doc) return null;
  let all = '';
  try {
    all = doc.cookie;
  } catch {
    return null;
  }
  for (const part of all.split(';')) {
    const eq = part.indexOf('=');
    if (eq > 0 && part.slice(0, eq).trim() === name) {
      try {
        return decodeURIComponent(part.slice(eq + 1).trim());
      } catch {
        return null;
      }
    }
  }
  return null;
}

// Seconds until the expiry, at least 0; a year when the expiry does not parse.
function maxAgeUntil(expiresAt: string, now: number): number {
  const time = Date.parse(expiresAt);
  if (Number.isNaN(time)) return ONE_YEAR_S;
  return Math.max(0, Math.floor((time - now) / 1000));
}

function writeEntry(entry: Entry, value: string, expiresAt: string, now: number): void {
  const [key, cookie] = ENTRIES[entry];
  writeStored(key, value);
  writeCookie(cookie, value, maxAgeUntil(expiresAt, now));
}

function readEntry(entry: Entry): string | null {
  const [key, cookie] = ENTRIES[entry];
  const stored = readStored(key);
  if (stored !== null) return stored;
  const mirrored = readCookie(cookie);
  if (mirrored !== null) writeStored(key, mirrored);
  return mirrored;
}

function removeEntry(entry: Entry): void {
  const [key, cookie] = ENTRIES[entry];
  removeStored(key);
  writeCookie(cookie, '', 0);
}

const clearedListeners = new Set<() => void>();

// Screens hear about a session that ended outside their own doing (a refused renewal).
export function onSessionCleared(listener: () => void): () => void {
  clearedListeners.add(listener);
  return () => clearedListeners.delete(listener);
}

export function clearStoredSession(): void {
  for (const entry of Object.keys(ENTRIES) as Entry[]) removeEntry(entry);
  for (const listener of clearedListeners) listener();
}

export function storedRefreshToken(): string | null {
  return readEntry('refresh')?.trim() || null;
}

// The access token unless it expires within the next minute; an expiry that does not
// parse counts as not expired.
export function validAccessToken(now: number = Date.now()): string | null {
  const token = readEntry('token');
  const expires = readEntry('expires');
  if (!token || !expires) return null;
  const time = Date.parse(expires);
  if (!Number.isNaN(time) && now >= time - RENEW_AHEAD_MS) return null;
  return token;
}

export function storedUser(): User | null {
  const text = readEntry('user');
  if (!text) return null;
  try {
    return restoreUser(JSON.parse(text));
  } catch {
    return null;
  }
}

export function hasStoredSession(now: number = Date.now()): boolean {
  return (validAccessToken(now) !== null || storedRefreshToken() !== null) && storedUser() !== null;
}

export function currentUser(now: number = Date.now()): User | null {
  return validAccessToken(now) !== null || storedRefreshToken() !== null ? storedUser() : null;
}

export interface SessionAnswer {
  token: string;
  expiresAt: string;
  user: unknown;
  refreshToken?: string | null;
}

// Stores a session answer; returns the repaired user. An empty refresh token keeps the old.
export function saveSession(answer: SessionAnswer, now: number = Date.now()): User | null {
  const yearAhead = new Date(now + ONE_YEAR_S * 1000).toISOString();
  const user = restoreUser(answer.user);
  writeEntry('token', String(answer.token ?? ''), String(answer.expiresAt ?? ''), now);
  writeEntry('expires', String(answer.expiresAt ?? ''), String(answer.expiresAt ?? ''), now);
  if (user) writeEntry('user', JSON.stringify(user), yearAhead, now);
  else removeEntry('user');
  const refresh = typeof answer.refreshToken === 'string' ? answer.refreshToken.trim() : '';
  if (refresh) writeEntry('refresh', refresh, yearAhead, now);
  return user;
}
