// Full-screen operations: the host window's own mode inside the desktop host, the page's
// element full screen in a browser.
import { getHost } from './host';

type Prefixed = Element & { webkitRequestFullscreen?: () => Promise<void> | void };
type PrefixedDocument = Document & { webkitFullscreenElement?: Element | null; webkitExitFullscreen?: () => void };

export function isPageFullscreen(): boolean {
  const d = document as PrefixedDocument;
  return Boolean(d.fullscreenElement ?? d.webkitFullscreenElement);
}

export async function enterFullscreen(element: Element | null): Promise<boolean> {
  const host = getHost();
  if (host.isDesktop) {
    try {
      const win = host.currentWindow();
      await win.setFullscreen(true);
      await win.focus().catch(() => undefined);
      return true;
    } catch {
      return false;
    }
  }
  if (!element) return false;
  if (isPageFullscreen()) return true;
  const e = element as Prefixed;
  try {
    if (e.requestFullscreen) await e.requestFullscreen();
    else if (e.webkitRequestFullscreen) await e.webkitRequestFullscreen();
    else return false;
  } catch {
    return false;
  }
  return isPageFullscreen();
}

export async function leaveFullscreen(): Promise<void> {
  const host = getHost();
  if (host.isDesktop) {
    await host
      .currentWindow()
      .setFullscreen(false)
      .catch(() => undefined);
    return;
  }
  if (!isPageFullscreen()) return;
  const d = document as PrefixedDocument;
  try {
    if (d.exitFullscreen) await d.exitFullscreen();
    else d.webkitExitFullscreen?.();
  } catch {
    // ignored: the page stays as it is
  }
}
