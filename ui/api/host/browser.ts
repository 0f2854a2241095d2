import { pageOrigin } from './bridge';
import type { CreateWindowOptions, Host, HostWindow, Monitor } from './types';
import { updaterUnavailable } from './updater';

const RELEASE_DELAY_MS = 1000;

// A browser download: a temporary object address clicked through a hidden link.
export function browserDownload(bytes: Uint8Array, fileName: string): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_DELAY_MS);
}

function popupFeatures(o: CreateWindowOptions): string {
  const features = ['popup=yes'];
  for (const [name, value] of [
    ['width', o.width],
    ['height', o.height],
    ['left', o.left],
    ['top', o.top],
  ] as const) {
    if (value !== undefined) features.push(`${name}=${Math.round(value)}`);
  }
  return features.join(',');
}

const screenMonitor = (): Monitor => ({
  name: '',
  x: 0,
  y: 0,
  width: Math.round(screen.width * devicePixelRatio),
  height: Math.round(screen.height * devicePixelRatio),
  scaleFactor: devicePixelRatio,
});

// The same operations with what an ordinary browser offers: its fetch, downloads,
// pop-up windows and the page's full-screen mode. Windows the page did not open are
// out of its reach, so they answer as absent.
export function createBrowserHost(): Host {
  const opened = new Map<string, Window>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  function browserWindow(label: string, target: Window | undefined): HostWindow {
    const own = target === window;
    const whenOpen = async (action: (w: Window) => void) => {
      if (target && !target.closed) action(target);
    };
    return {
      label,
      show: () => whenOpen((w) => w.focus()),
      hide: async () => undefined,
      focus: () => whenOpen((w) => w.focus()),
      close: () =>
        whenOpen((w) => {
          w.close();
          opened.delete(label);
        }),
      maximize: () => whenOpen((w) => w.resizeTo(w.screen.availWidth, w.screen.availHeight)),
      setFullscreen: async (on) => {
        if (!own) return;
        if (on && !document.fullscreenElement) await document.documentElement.requestFullscreen();
        if (!on && document.fullscreenElement) await document.exitFullscreen();
      },
      isFullscreen: async () => own && Boolean(document.fullscreenElement),
      setDecorations: async () => undefined,
      setPosition: (x, y) => whenOpen((w) => w.moveTo(x / devicePixelRatio, y / devicePixelRatio)),
      setSize: (width, height) => whenOpen((w) => w.resizeTo(width / devicePixelRatio, height / devicePixelRatio)),
      state: async () => {
        const w = target ?? window;
        return {
          label,
          title: own ? document.title : '',
          x: Math.round(w.screenX * devicePixelRatio),
          y: Math.round(w.screenY * devicePixelRatio),
          width: Math.round(w.outerWidth * devicePixelRatio),
          height: Math.round(w.outerHeight * devicePixelRatio),
          scaleFactor: devicePixelRatio,
          fullscreen: own && Boolean(document.fullscreenElement),
          maximized: false,
          focused: own && document.hasFocus(),
          visible: own ? document.visibilityState === 'visible' : !!target && !target.closed,
          decorated: true,
          resizable: true,
        };
      },
      currentMonitor: async () => screenMonitor(),
      onResized: (handler) => {
        if (!own) return () => undefined;
        const onResize = () =>
          handler({
            width: Math.round(window.outerWidth * devicePixelRatio),
            height: Math.round(window.outerHeight * devicePixelRatio),
          });
        window.addEventListener('resize', onResize);
        return () => window.removeEventListener('resize', onResize);
      },
    };
  }

  return {
    isDesktop: false,
    localOrigin: pageOrigin(),
    fetch: (url, init) => fetch(url, init),
    saveDownload: async (bytes, fileName) => {
      browserDownload(bytes, fileName);
      return null;
    },
    defaultDownloadDir: async () => '',
    chooseFolder: async () => null,
    openUrl: async (url) => {
      window.open(url, '_blank', 'noopener');
    },
    reveal: async () => undefined,
    restart: async () => location.reload(),
    checkForUpdate: () => Promise.reject(updaterUnavailable()),
    downloadAndInstallUpdate: () => Promise.reject(updaterUnavailable()),
    previousUpdateVersion: async () => null,
    returnToPreviousVersion: () => Promise.reject(updaterUnavailable()),
    appVersion: async () => '',
    appIdentifier: async () => '',
    windowLabels: async () => [...opened].filter(([, w]) => !w.closed).map(([label]) => label),
    currentWindow: () => browserWindow(window.name, window),
    window: (label) => browserWindow(label, opened.get(label)),
    createWindow: async (options) => {
      const popup = window.open(options.url, options.label, popupFeatures(options));
      if (!popup) throw new Error('popup_blocked');
      // The projector must not reach back into the window that opened it.
      popup.opener = null;
      opened.set(options.label, popup);
      return browserWindow(options.label, popup);
    },
    monitors: async () => [screenMonitor()],
    primaryMonitor: async () => screenMonitor(),
    // Events stay inside this window; other windows talk over broadcast channels.
    emit: async (event, payload) => {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    listen: (event, handler) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)?.delete(handler);
    },
  };
}
