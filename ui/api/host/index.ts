// Host operations behind one interface, chosen once: the desktop host's when its
// channel object is present, the browser's otherwise.
import { findBridge } from './bridge';
import { createBrowserHost } from './browser';
import { createDesktopHost } from './desktop';
import type { Host } from './types';

export type { CreateWindowOptions, Host, HostWindow, Monitor, UpdateOffer, UpdateProgress, WindowState } from './types';
export { UPDATER_UNAVAILABLE } from './updater';
export { type HostBridge } from './bridge';
export { createDesktopHost } from './desktop';
export { browserDownload } from './browser';

let chosen: Host | null = null;
// The desktop host the service client sends its requests and downloads through; null until
// start and in a browser, where the client takes the page's own paths.
let serving: Host | null = null;

export function getHost(): Host {
  if (!chosen) {
    const bridge = findBridge();
    chosen = bridge ? createDesktopHost(bridge) : createBrowserHost();
  }
  return chosen;
}

export function desktopHost(): Host | null {
  return serving;
}

// Called once at start: inside the desktop host the service client sends its requests
// and downloads through the host from then on.
export function startHost(): Host {
  const host = getHost();
  serving = host.isDesktop ? host : null;
  return host;
}

// Tests choose the implementation themselves; a desktop one also serves the service client.
export function setHostForTests(host: Host | null): void {
  chosen = host;
  serving = host?.isDesktop ? host : null;
}
