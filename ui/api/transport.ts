import { ApiError } from './errors';
import { desktopHost } from './host';

export type Transport = (url: string, init: RequestInit) => Promise<Response>;

// Inside the host every http(s) address goes through the host's own HTTP client; the rest,
// and everything in a plain browser, through the page's fetch.
const defaultTransport: Transport = async (url, init) => {
  const host = desktopHost();
  if (host && /^https?:/i.test(url)) return host.fetch(url, init);
  try {
    return await fetch(url, init);
  } catch (error) {
    // Browsers word a refused connection differently ("Failed to fetch", "Load failed",
    // "NetworkError…"); an abort is the caller's own doing and keeps its identity.
    if (error instanceof TypeError) throw new ApiError('network_error');
    throw error;
  }
};

let transport: Transport = defaultTransport;

// Tests put a fake service here.
export function setTransport(next: Transport | null): void {
  transport = next ?? defaultTransport;
}

// The request as given: no credentials, no renewal.
export function rawFetch(url: string, init: RequestInit = {}): Promise<Response> {
  return transport(url, init);
}
