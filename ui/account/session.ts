import { ApiError, backendRequest, installSessionCredentials, readJson } from '../api';
import {
  clearStoredSession,
  currentUser,
  saveSession,
  storedRefreshToken,
  validAccessToken,
  type SessionAnswer,
} from './sessionStore';
import type { Registration, User } from '../frame';

let pendingRenewal: Promise<string | null> | null = null;

async function renewOnce(refreshToken: string): Promise<string | null> {
  let response: Response;
  try {
    response = await backendRequest('/v1/auth/refresh', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refreshToken }),
    });
  } catch {
    return null; // offline: keep the session for a later attempt
  }
  // Only a refusal of the refresh token itself ends the session.
  if (response.status === 401) {
    clearStoredSession();
    return null;
  }
  try {
    const answer = await readJson<SessionAnswer>(response);
    if (!answer?.token) return null;
    saveSession(answer);
    return answer.token;
  } catch {
    return null;
  }
}

// One renewal at a time for the whole window: callers arriving meanwhile share its result.
export function renewSession(): Promise<string | null> {
  if (pendingRenewal) return pendingRenewal;
  const refreshToken = storedRefreshToken();
  if (!refreshToken) return Promise.resolve(null);
  pendingRenewal = renewOnce(refreshToken).finally(() => {
    pendingRenewal = null;
  });
  return pendingRenewal;
}

installSessionCredentials({
  validAccessToken: () => validAccessToken(),
  hasRefreshToken: () => storedRefreshToken() !== null,
  renew: renewSession,
});

function getSession(token: string): Promise<Response> {
  return backendRequest('/v1/auth/session', { headers: { Authorization: `Bearer ${token}` } });
}

// Asks the service who is signed in, renewing as needed. Keeps the stored user through
// network failures and unexpected answers; null only when the session is really gone.
export async function checkSession(): Promise<User | null> {
  let token = validAccessToken();
  if (!token) {
    token = await renewSession();
    if (!token) return currentUser();
  }
  const fallback = currentUser();
  try {
    let response = await getSession(token);
    if (response.status === 401) {
      const renewed = await renewSession();
      if (!renewed) {
        clearStoredSession();
        return null;
      }
      token = renewed;
      response = await getSession(token);
      if (!response.ok) return currentUser();
    } else if (!response.ok) {
      return fallback;
    }
    const answer = await readJson<{ expiresAt: string; user: unknown }>(response);
    return (
      saveSession({ token, expiresAt: answer.expiresAt, user: answer.user, refreshToken: storedRefreshToken() }) ??
      fallback
    );
  } catch {
    return fallback;
  }
}

async function postAuth<T>(path: string, body: unknown): Promise<T> {
  const response = await backendRequest(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return readJson<T>(response);
}

async function startSession(path: string, body: unknown): Promise<User> {
  const answer = await postAuth<SessionAnswer>(path, body);
  if (!answer?.token) throw new ApiError('login_failed');
  const user = saveSession(answer);
  if (!user) throw new ApiError('login_failed');
  return user;
}

export function signIn(email: string, password: string): Promise<User> {
  return startSession('/v1/auth/login', { email, password });
}

export function register({ email, password, firstName, lastName }: Registration): Promise<User> {
  return startSession('/v1/auth/register', { email, password, firstName, lastName: lastName ?? '' });
}

export async function requestPasswordReset(email: string): Promise<void> {
  await postAuth('/v1/auth/forgot-password', { email });
}

export async function resetPassword(token: string, password: string): Promise<void> {
  await postAuth('/v1/auth/reset-password', { token, password });
}

export function signOut(): void {
  clearStoredSession();
}
