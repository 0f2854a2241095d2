import { readSetting, writeSetting } from './storage';

// The session lives in ui/account; the request layer only needs these three answers from
// it, handed over at start so that this layer depends on no screen code.
interface SessionCredentials {
  // The stored access token while it is still valid, else null.
  validAccessToken(): string | null;
  hasRefreshToken(): boolean;
  // One renewal for the whole window; null when it failed or there is nothing to renew.
  renew(): Promise<string | null>;
}

const noSession: SessionCredentials = {
  validAccessToken: () => null,
  hasRefreshToken: () => false,
  renew: async () => null,
};

let session: SessionCredentials = noSession;

export function installSessionCredentials(next: SessionCredentials | null): void {
  session = next ?? noSession;
}

export function sessionCredentials(): SessionCredentials {
  return session;
}

const API_KEY = 'pelorin.apiKey';

export function storedApiKey(): string {
  return readSetting(API_KEY);
}

export function storeApiKey(key: string): void {
  writeSetting(API_KEY, key);
}

// Valid access token, else one renewal, else the API key, else nothing.
export async function tokenForRequest(): Promise<string | null> {
  const valid = session.validAccessToken();
  if (valid) return valid;
  if (session.hasRefreshToken()) {
    const renewed = await session.renew().catch(() => null);
    if (renewed) return renewed;
  }
  return storedApiKey() || null;
}
