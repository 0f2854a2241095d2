import { desktopHost } from './host';

// The service's address is fixed at build time. A page that the service itself served
// (a browser opening an invitation or reset link) talks to the origin it came from.
export function apiBaseUrl(): string {
  if (!desktopHost() && typeof location !== 'undefined' && /^https?:$/.test(location.protocol)) {
    return location.origin;
  }
  return __PELORIN_API_BASE__.replace(/\/+$/, '');
}

function originOf(url: URL): string {
  // URL.origin is "null" for custom schemes such as the host's, so build it by hand.
  return `${url.protocol}//${url.host}`.toLowerCase();
}

// Addresses stored by an earlier run may point at the interface's own origin (the host's
// local origin, or the page's); their /v1/ paths really live on the service.
export function rewriteLocalAddress(address: string): string {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return address;
  }
  if (!url.pathname.startsWith('/v1/')) return address;
  const local = [desktopHost()?.localOrigin, typeof location === 'undefined' ? undefined : location.origin]
    .filter((origin): origin is string => !!origin && origin !== 'null')
    .map((origin) => origin.toLowerCase().replace(/\/+$/, ''));
  if (!local.includes(originOf(url))) return address;
  return apiBaseUrl() + url.pathname + url.search;
}

// A path that already begins with "http" is a full address; anything else hangs off the base.
export function fullUrl(path: string): string {
  if (/^http/i.test(path)) return rewriteLocalAddress(path);
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(path)) return rewriteLocalAddress(path);
  return apiBaseUrl() + path;
}
