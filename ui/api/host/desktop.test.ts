import { describe, expect, it } from 'vitest';
import type { HostBridge, InvokeOptions } from './bridge';
import { createDesktopHost } from './desktop';

interface Call {
  command: string;
  args: Record<string, unknown>;
  options?: InvokeOptions;
}

// A bridge that answers from a table and remembers every call, like the host's channel.
function fakeBridge(answers: Record<string, (call: Call) => unknown>, label = 'main') {
  const calls: Call[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const bridge: HostBridge = {
    label,
    invoke: async <T>(command: string, args: Record<string, unknown> = {}, options?: InvokeOptions) => {
      const call = { command, args, options };
      calls.push(call);
      const answer = answers[command];
      if (!answer) throw Object.assign(new Error(`${command} is not allowed`), { code: 'forbidden' });
      return (await answer(call)) as T;
    },
    listen: (event, handler) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
  };
  const deliver = (event: string, payload: unknown) => listeners.get(event)?.forEach((h) => h(payload));
  return { bridge, calls, deliver };
}

const bytes = (text: string) => new TextEncoder().encode(text).buffer;

describe('desktop host fetch', () => {
  it('sends the request through the host and reads its answer like a fetch', async () => {
    const { bridge, calls } = fakeBridge({
      http_fetch: () => ({
        status: 201,
        statusText: 'Created',
        url: 'http://127.0.0.1:9/v1/items?x=1',
        headers: [['content-type', 'application/json']],
        body: bytes('{"ok":true}'),
      }),
    });
    const response = await createDesktopHost(bridge).fetch('http://127.0.0.1:9/v1/items?x=1', {
      method: 'POST',
      headers: { Authorization: 'Bearer t', 'X-Client': 'desktop' },
      body: JSON.stringify({ a: 1 }),
    });
    expect(calls[0].command).toBe('http_fetch');
    expect(calls[0].args).toMatchObject({ method: 'POST', url: 'http://127.0.0.1:9/v1/items?x=1' });
    expect(calls[0].args.headers).toEqual(
      expect.arrayContaining([
        ['authorization', 'Bearer t'],
        ['x-client', 'desktop'],
      ]),
    );
    expect(new TextDecoder().decode(calls[0].options!.body as ArrayBuffer)).toBe('{"a":1}');
    expect([response.status, response.statusText, response.ok, response.url]).toEqual([
      201,
      'Created',
      true,
      'http://127.0.0.1:9/v1/items?x=1',
    ]);
    expect(response.headers.get('Content-Type')).toBe('application/json');
    expect(await response.json()).toEqual({ ok: true });
  });

  it('gives null-body statuses no body and sends GET without one', async () => {
    const { bridge, calls } = fakeBridge({
      http_fetch: () => ({ status: 204, statusText: '', url: 'https://x/', headers: [], body: new ArrayBuffer(0) }),
    });
    const response = await createDesktopHost(bridge).fetch('https://x/');
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    expect(calls[0].options).toEqual({ binary: true });
  });

  it('cancels the host request when the caller aborts', async () => {
    let release: (value: unknown) => void = () => undefined;
    const { bridge, calls } = fakeBridge({
      http_fetch: () => new Promise((resolve) => (release = resolve)),
      http_fetch_cancel: () => true,
    });
    const controller = new AbortController();
    const pending = createDesktopHost(bridge).fetch('https://x/slow', { signal: controller.signal });
    await Promise.resolve();
    await Promise.resolve();
    controller.abort();
    release({ status: 200, statusText: 'OK', url: 'https://x/slow', headers: [], body: new ArrayBuffer(0) });
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
    const id = calls.find((c) => c.command === 'http_fetch')!.args.id;
    expect(calls.find((c) => c.command === 'http_fetch_cancel')!.args).toEqual({ id });
  });

  it('turns a transport failure into the TypeError a browser fetch throws', async () => {
    const { bridge } = fakeBridge({
      http_fetch: () => {
        throw Object.assign(new Error("Couldn't connect to server"), { code: 'network_error' });
      },
    });
    await expect(createDesktopHost(bridge).fetch('http://127.0.0.1:1/')).rejects.toBeInstanceOf(TypeError);
  });
});

describe('desktop host commands', () => {
  it('saves a download with percent-encoded headers and the raw bytes', async () => {
    const { bridge, calls } = fakeBridge({ save_download: () => '/home/u/Downloads/主日 a%b.pptx' });
    const data = new Uint8Array([80, 75, 3, 4]);
    const path = await createDesktopHost(bridge).saveDownload(data, '主日 a%b/c.pptx', '/srv/我的 下载');
    expect(path).toBe('/home/u/Downloads/主日 a%b.pptx');
    expect(calls[0].options!.headers).toEqual({
      'x-file-name': '%E4%B8%BB%E6%97%A5%20a%25b%2Fc.pptx',
      'x-download-dir': '%2Fsrv%2F%E6%88%91%E7%9A%84%20%E4%B8%8B%E8%BD%BD',
    });
    expect(calls[0].options!.body).toBe(data);
  });

  it('targets the named window and maps monitors to flat physical rectangles', async () => {
    const monitor = {
      name: 'HDMI-1',
      position: { x: 1920, y: 0 },
      size: { width: 3840, height: 2160 },
      scaleFactor: 2,
    };
    const { bridge, calls } = fakeBridge({
      window_set_fullscreen: () => null,
      monitor_list: () => [monitor],
      monitor_primary: () => null,
    });
    const host = createDesktopHost(bridge);
    await host.window('bulletin-slideshow-projector').setFullscreen(true);
    expect(calls[0]).toMatchObject({
      command: 'window_set_fullscreen',
      args: { label: 'bulletin-slideshow-projector', fullscreen: true },
    });
    expect(await host.monitors()).toEqual([
      { name: 'HDMI-1', x: 1920, y: 0, width: 3840, height: 2160, scaleFactor: 2 },
    ]);
    expect(await host.primaryMonitor()).toBeNull();
  });

  it('passes refusals on with their code', async () => {
    const { bridge } = fakeBridge({}, 'stranger');
    await expect(createDesktopHost(bridge).currentWindow().isFullscreen()).rejects.toMatchObject({ code: 'forbidden' });
  });

  it('reports resizes of its own window only', () => {
    const { bridge, deliver } = fakeBridge({}, 'bulletin-slideshow-projector');
    const sizes: unknown[] = [];
    const stop = createDesktopHost(bridge)
      .currentWindow()
      .onResized((size) => sizes.push(size));
    deliver('window-resized', { label: 'main', width: 1, height: 1 });
    deliver('window-resized', { label: 'bulletin-slideshow-projector', width: 1920, height: 1080 });
    stop();
    deliver('window-resized', { label: 'bulletin-slideshow-projector', width: 800, height: 600 });
    expect(sizes).toEqual([{ width: 1920, height: 1080 }]);
  });
});

describe('desktop host updater', () => {
  it('passes the progress events of the install on while it runs', async () => {
    const { bridge, deliver } = fakeBridge({
      updater_check: () => ({ version: '0.2.0', currentVersion: '0.1.61' }),
      updater_download_and_install: () => {
        deliver('updater-progress', { event: 'Started', contentLength: 3 });
        deliver('updater-progress', { event: 'Finished' });
      },
    });
    const host = createDesktopHost(bridge);
    expect(await host.checkForUpdate()).toEqual({ version: '0.2.0', currentVersion: '0.1.61' });
    const seen: unknown[] = [];
    await host.downloadAndInstallUpdate((progress) => seen.push(progress));
    deliver('updater-progress', { event: 'Finished' });
    expect(seen).toEqual([{ event: 'Started', contentLength: 3 }, { event: 'Finished' }]);
  });

  it('reports a host without an updater as unavailable and keeps other failures', async () => {
    const unknown = Object.assign(new Error('unknown command'), { code: 'unknown_command' });
    const { bridge } = fakeBridge({
      updater_check: () => Promise.reject(unknown),
      updater_download_and_install: () => Promise.reject(new Error('signature mismatch')),
    });
    const host = createDesktopHost(bridge);
    await expect(host.checkForUpdate()).rejects.toMatchObject({ code: 'updater_unavailable' });
    await expect(host.downloadAndInstallUpdate(() => undefined)).rejects.toThrow('signature mismatch');
  });
});
