import { pageOrigin, type HostBridge } from './bridge';
import type { CreateWindowOptions, Host, HostWindow, Monitor, UpdateOffer, UpdateProgress, WindowState } from './types';
import { asUpdaterError } from './updater';

interface WireMonitor {
  name: string;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor: number;
}

interface WireState extends Omit<WindowState, 'x' | 'y' | 'width' | 'height'> {
  position: { x: number; y: number };
  size: { width: number; height: number };
}

interface WireResponse {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  body?: ArrayBuffer;
}

// Statuses whose responses cannot carry a body in the Fetch standard.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

const toMonitor = (m: WireMonitor | null): Monitor | null =>
  m && {
    name: m.name,
    x: m.position.x,
    y: m.position.y,
    width: m.size.width,
    height: m.size.height,
    scaleFactor: m.scaleFactor,
  };

function abortError(): DOMException {
  return new DOMException('The operation was aborted.', 'AbortError');
}

export function createDesktopHost(bridge: HostBridge): Host {
  let nextRequest = 1;

  function hostWindow(label: string): HostWindow {
    const call = <T = void>(command: string, args: Record<string, unknown> = {}) =>
      bridge.invoke<T>(command, { label, ...args });
    return {
      label,
      show: () => call('window_show'),
      hide: () => call('window_hide'),
      focus: () => call('window_focus'),
      close: () => call('window_close'),
      maximize: () => call('window_maximize'),
      setFullscreen: (fullscreen) => call('window_set_fullscreen', { fullscreen }),
      isFullscreen: () => call<boolean>('window_is_fullscreen'),
      setDecorations: (decorations) => call('window_set_decorations', { decorations }),
      setPosition: (x, y) => call('window_set_position', { x: Math.round(x), y: Math.round(y) }),
      setSize: (width, height) => call('window_set_size', { width: Math.round(width), height: Math.round(height) }),
      state: async () => {
        const { position, size, ...rest } = await call<WireState>('window_state');
        return { ...rest, x: position.x, y: position.y, width: size.width, height: size.height };
      },
      currentMonitor: async () => toMonitor(await call<WireMonitor | null>('monitor_current')),
      onResized: (handler) =>
        bridge.listen('window-resized', (payload) => {
          const p = payload as { label?: string; width: number; height: number };
          if (p.label === label) handler({ width: p.width, height: p.height });
        }),
    };
  }

  async function hostFetch(url: string, init: RequestInit = {}): Promise<Response> {
    // The page's own Request does the normalising: header names, form bodies with
    // their boundary, strings to bytes.
    const request = new Request(url, init);
    const signal = init.signal ?? null;
    if (signal?.aborted) throw abortError();
    const id = String(nextRequest++);
    const hasBody = request.method !== 'GET' && request.method !== 'HEAD';
    const body = hasBody ? await request.arrayBuffer() : undefined;
    const headers: [string, string][] = [];
    request.headers.forEach((value, name) => headers.push([name, value]));

    const answer = bridge.invoke<WireResponse>(
      'http_fetch',
      { id, method: request.method, url: request.url, headers },
      body && body.byteLength > 0 ? { body, binary: true } : { binary: true },
    );
    const onAbort = () => void bridge.invoke('http_fetch_cancel', { id }).catch(() => undefined);
    signal?.addEventListener('abort', onAbort, { once: true });
    try {
      const wire = await answer;
      if (signal?.aborted) throw abortError();
      const responseBody =
        NULL_BODY_STATUSES.has(wire.status) || request.method === 'HEAD' ? null : (wire.body ?? null);
      const response = new Response(responseBody, {
        status: wire.status,
        statusText: wire.statusText,
        headers: wire.headers,
      });
      Object.defineProperty(response, 'url', { value: wire.url });
      return response;
    } catch (error) {
      if (signal?.aborted) throw abortError();
      // Transport failures look like the browser's: a TypeError the callers already handle.
      if (error instanceof Error && 'code' in error && error.code === 'network_error') {
        throw new TypeError(error.message);
      }
      throw error;
    } finally {
      signal?.removeEventListener('abort', onAbort);
    }
  }

  return {
    isDesktop: true,
    localOrigin: pageOrigin(),
    fetch: hostFetch,
    saveDownload: (bytes, fileName, folder) =>
      bridge.invoke<string>(
        'save_download',
        {},
        {
          // Header values travel as URI components: non-ASCII names survive the trip.
          headers: { 'x-file-name': encodeURIComponent(fileName), 'x-download-dir': encodeURIComponent(folder) },
          body: bytes,
        },
      ),
    defaultDownloadDir: () => bridge.invoke<string>('default_download_dir'),
    chooseFolder: (startIn) => bridge.invoke<string | null>('dialog_open_folder', { defaultPath: startIn }),
    openUrl: (url) => bridge.invoke('open_url', { url }),
    reveal: (path) => bridge.invoke('reveal_path', { path }),
    restart: () => bridge.invoke('restart'),
    checkForUpdate: () =>
      bridge.invoke<UpdateOffer | null>('updater_check').catch((error) => Promise.reject(asUpdaterError(error))),
    downloadAndInstallUpdate: async (onProgress) => {
      // The host reports the download's progress as events while the call runs.
      const stop = bridge.listen('updater-progress', (payload) => onProgress(payload as UpdateProgress));
      try {
        await bridge.invoke('updater_download_and_install');
      } catch (error) {
        throw asUpdaterError(error);
      } finally {
        stop();
      }
    },
    previousUpdateVersion: () =>
      bridge.invoke<string | null>('updater_previous_version').catch((error) => Promise.reject(asUpdaterError(error))),
    returnToPreviousVersion: () =>
      bridge.invoke<string>('updater_return_to_previous').catch((error) => Promise.reject(asUpdaterError(error))),
    appVersion: () => bridge.invoke<string>('app_version'),
    appIdentifier: () => bridge.invoke<string>('app_identifier'),
    windowLabels: () => bridge.invoke<string[]>('window_list'),
    currentWindow: () => hostWindow(bridge.label),
    window: hostWindow,
    createWindow: async (options: CreateWindowOptions) => {
      const { left: _left, top: _top, ...rest } = options;
      await bridge.invoke('window_create', { ...rest });
      return hostWindow(options.label);
    },
    monitors: async () => (await bridge.invoke<WireMonitor[]>('monitor_list')).map((m) => toMonitor(m) as Monitor),
    primaryMonitor: async () => toMonitor(await bridge.invoke<WireMonitor | null>('monitor_primary')),
    emit: (event, payload = null, target) => bridge.invoke('emit', { event, payload, ...(target ? { target } : {}) }),
    listen: (event, handler) => bridge.listen(event, handler),
  };
}
