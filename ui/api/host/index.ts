// Host operations behind one interface, chosen once: the desktop host's when its
// channel object is present, the browser's otherwise.
import { installHostPlatform, type HostPlatform } from '../platform';
import { findBridge } from './bridge';
import { createBrowserHost } from './browser';
import { createDesktopHost } from './desktop';
import type { Host } from './types';

export type { CreateWindowOptions, Host, HostWindow, Monitor, WindowState } from './types';
export { failureCode, type HostBridge } from './bridge';
export { createDesktopHost } from './desktop';
export { createBrowserHost, browserDownload } from './browser';

let chosen: Host | null = null;

export function getHost(): Host {
  if (!chosen) {
    const bridge = findBridge();
    chosen = bridge ? createDesktopHost(bridge) : createBrowserHost();
  }
  return chosen;
}

export function isHost(): boolean {
  return getHost().isDesktop;
}

// The service client's view of the host (ui/api/platform.ts), built from the same object.
export function hostPlatformOf(
  host: Host,
  localOrigin: string,
): HostPlatform & { showAndFocusWindow(): Promise<void> } {
  return {
    localOrigin,
    fetch: (url, init) => host.fetch(url, init),
    saveDownload: async (bytes, fileName, folder) => (await host.saveDownload(bytes, fileName, folder)) ?? '',
    defaultDownloadDir: () => host.defaultDownloadDir(),
    chooseFolder: (startIn) => host.chooseFolder(startIn),
    reveal: (path) => host.reveal(path),
    showAndFocusWindow: async () => {
      const current = host.currentWindow();
      await current.show();
      await current.focus();
    },
  };
}

// Called once at start: inside the desktop host the service client sends its requests
// and downloads through the host from then on.
export function startHost(): Host {
  const host = getHost();
  if (host.isDesktop) installHostPlatform(hostPlatformOf(host, location.origin));
  return host;
}

// Tests choose the implementation themselves.
export function setHostForTests(host: Host | null): void {
  chosen = host;
}
