// Opening the projector window on the chosen display, and closing a slideshow window.
import { getHost, type HostWindow, type Monitor } from '../api';
import type { DisplayDescriptor } from './displays';

export const PROJECTOR_LABEL = 'bulletin-slideshow-projector';
export const PRESENTER_LABEL = 'bulletin-slideshow-presenter';
const PROJECTOR_TITLE = 'Pelorin Projector';
const REOPEN_DELAY_MS = 80;
const CREATE_NOTICE_MS = 2000;
const REFIT_DELAY_MS = 120;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const quietly = (work: Promise<unknown>) => work.catch(() => undefined);

export const projectorRoute = (sessionId: string) =>
  `#/bulletin/slideshow/projector?session=${encodeURIComponent(sessionId)}`;

/** The page path the projector loads: the entry file as it is, a folder with one trailing slash. */
export function projectorUrl(pathname: string, sessionId: string): string {
  const path = pathname || '/';
  const base = path.endsWith('.html') || path === '/' ? path : `${path.replace(/\/$/, '')}/`;
  return `${base}${projectorRoute(sessionId)}`;
}

/** The monitor the projector goes to: the chosen one, else another than the main window's. */
export function pickMonitor(
  monitors: readonly Monitor[],
  display: DisplayDescriptor | null,
  mainMonitor: Monitor | null,
): Monitor | null {
  const at = (x: number, y: number) => monitors.find((m) => m.x === x && m.y === y);
  if (display?.physical) {
    const chosen = at(display.left, display.top);
    if (chosen) return chosen;
  }
  if (mainMonitor) {
    const other = monitors.find((m) => m.x !== mainMonitor.x || m.y !== mainMonitor.y);
    if (other) return other;
    const same = at(mainMonitor.x, mainMonitor.y);
    if (same) return same;
  }
  return monitors[0] ?? null;
}

async function openInHost(sessionId: string, display: DisplayDescriptor | null): Promise<HostWindow | null> {
  const host = getHost();
  const labels = await host.windowLabels().catch(() => [] as string[]);
  if (labels.includes(PROJECTOR_LABEL)) {
    await quietly(host.window(PROJECTOR_LABEL).close());
    await wait(REOPEN_DELAY_MS);
  }
  const mainMonitor = await host
    .currentWindow()
    .currentMonitor()
    .catch(() => null);
  const creation = host.createWindow({
    label: PROJECTOR_LABEL,
    title: PROJECTOR_TITLE,
    url: projectorUrl(location.pathname, sessionId),
    width: 1920,
    height: 1080,
    fullscreen: false,
    focus: true,
    resizable: true,
    decorations: false,
    visible: true,
  });
  // A host that sends no notice in time has still made the window.
  const projector = await Promise.race([
    creation,
    wait(CREATE_NOTICE_MS).then(() => host.window(PROJECTOR_LABEL)),
  ]).catch((error: unknown) => {
    console.error('The projector window could not be created', error);
    return null;
  });
  if (!projector) return null;
  const monitors = await host.monitors().catch(() => [] as Monitor[]);
  const target = monitors.length > 0 ? pickMonitor(monitors, display, mainMonitor) : null;
  if (target) {
    await quietly(projector.setPosition(target.x, target.y));
    await quietly(projector.setSize(target.width, target.height));
  }
  await projector.setFullscreen(true).catch(() => quietly(projector.maximize()));
  await quietly(projector.focus());
  return projector;
}

async function openInBrowser(sessionId: string, display: DisplayDescriptor | null): Promise<HostWindow | null> {
  const chosen = display && !display.physical ? display : null;
  const s = screen as Screen & { availLeft?: number; availTop?: number };
  const fit = {
    left: s.availLeft ?? 0,
    top: s.availTop ?? 0,
    width: s.availWidth || s.width,
    height: s.availHeight || s.height,
  };
  const geometry = chosen ?? fit;
  const popup = await getHost()
    .createWindow({
      label: PROJECTOR_LABEL,
      url: `${location.origin}${location.pathname}${projectorRoute(sessionId)}`,
      ...geometry,
    })
    .catch(() => null);
  if (!popup) return null;
  // The host window's numbers are physical pixels.
  const place = async () => {
    const ratio = devicePixelRatio || 1;
    await quietly(popup.setPosition(geometry.left * ratio, geometry.top * ratio));
    await quietly(popup.setSize(geometry.width * ratio, geometry.height * ratio));
  };
  await place();
  if (!chosen) setTimeout(() => void place(), REFIT_DELAY_MS);
  return popup;
}

/** The projector window on the display (the presenter view is only ever opened by its route). */
export function openSlideshowWindows(sessionId: string, display: DisplayDescriptor | null) {
  return getHost().isDesktop ? openInHost(sessionId, display) : openInBrowser(sessionId, display);
}

function leaveSlideshowRoute() {
  if (location.hash.includes('/bulletin/slideshow/')) location.hash = '#/bulletin';
}

export async function closeCurrentSlideshowWindow(): Promise<void> {
  const host = getHost();
  if (host.isDesktop) {
    const current = host.currentWindow();
    try {
      await quietly(current.setFullscreen(false));
      await quietly(current.setDecorations(true));
      if (current.label === 'main') leaveSlideshowRoute();
      else await current.close();
      return;
    } catch (error) {
      console.warn('The slideshow window could not be closed through the host', error);
    }
  }
  window.close();
  leaveSlideshowRoute();
}
