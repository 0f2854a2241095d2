import { ApiError } from './errors';
import { desktopHost } from './host';

type Transport = (url: string, init: RequestInit) => Promise<Response>;

// Inside the host every http(s) address goes through the host's own HTTP client; the rest,
// and everything in a plain browser, through the page's fetch.
const defaultTransport: Transport = async (url, init) => {
  const host = desktopHost();
  try {
    return host && /^https?:/i.test(url) ? await host.fetch(url, init) : await fetch(url, init);
  } catch (error) {
    // Both report an unreachable service as a TypeError, each in its own English words
    // (a browser's "Failed to fetch", the host's "Couldn't connect to server"): the user
    // sees the client's own code in their language instead. An abort is the caller's own
    // doing and keeps its identity.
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
