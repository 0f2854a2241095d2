import { fullUrl } from './base';
import { sessionCredentials, tokenForRequest } from './credentials';
import { rawFetch } from './transport';

const CLIENT_MARKER = 'pelorin-desktop';

// Headers with the credentials and the client marker added, for callers that send their
// own request (uploads with progress, event streams).
export async function authHeaders(init?: HeadersInit): Promise<Headers> {
  const headers = new Headers(init);
  if (!headers.has('Authorization')) {
    const token = await tokenForRequest();
    if (token) headers.set('Authorization', `Bearer ${token}`);
  }
  if (!headers.has('X-Client')) headers.set('X-Client', CLIENT_MARKER);
  return headers;
}

// The one way every screen talks to the service. Returns the response whatever its status;
// an expired sign-in is renewed once and the request repeated once.
export async function backendRequest(path: string, init: RequestInit = {}): Promise<Response> {
  const url = fullUrl(path);
  let headers: Headers;
  if (path.includes('/v1/auth/refresh')) {
    // The refresh token travels in the body; a stale bearer must not go with it.
    headers = new Headers(init.headers);
    if (!headers.has('X-Client')) headers.set('X-Client', CLIENT_MARKER);
  } else {
    headers = await authHeaders(init.headers);
  }
  // The transport has to write the multipart boundary itself.
  if (typeof FormData !== 'undefined' && init.body instanceof FormData) headers.delete('Content-Type');

  const response = await rawFetch(url, { ...init, headers });
  const session = sessionCredentials();
  if (response.status !== 401 || path.includes('/v1/auth/') || !session.hasRefreshToken()) return response;

  const renewed = await session.renew().catch(() => null);
  if (!renewed) return response;
  const retryHeaders = new Headers(headers);
  retryHeaders.set('Authorization', `Bearer ${renewed}`);
  return rawFetch(url, { ...init, headers: retryHeaders });
}

// A request that carries no credentials of the signed-in user or the settings' key: pages
// opened through an invitation act by the token in their path alone, so staff credentials
// stored in the same browser never travel with them.
export function guestRequest(path: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  headers.delete('Authorization');
  headers.set('X-Client', CLIENT_MARKER);
  return rawFetch(fullUrl(path), { ...init, headers });
}
