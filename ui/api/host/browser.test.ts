// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createBrowserHost } from './browser';

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('browser host', () => {
  it('downloads through a temporary link and releases the address later', async () => {
    vi.useFakeTimers();
    const create = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:fake');
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    const result = await createBrowserHost().saveDownload(new Uint8Array([1, 2]), 'deck.pptx', '/ignored');
    expect(result).toBeNull();
    expect(create).toHaveBeenCalledOnce();
    expect(clicked.map((a) => [a.download, a.rel, a.isConnected])).toEqual([['deck.pptx', 'noopener', false]]);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    expect(revoke).toHaveBeenCalledWith('blob:fake');
  });

  it('opens windows as named pop-ups and reports a blocked one', async () => {
    const popup = { closed: false, opener: {} as unknown, close: vi.fn(), focus: vi.fn() };
    const open = vi
      .spyOn(window, 'open')
      .mockReturnValueOnce(popup as unknown as Window)
      .mockReturnValueOnce(null);
    const host = createBrowserHost();
    const projector = await host.createWindow({
      label: 'bulletin-slideshow-projector',
      url: '/#/bulletin/slideshow/projector?session=s',
      width: 1920,
      height: 1080,
      left: 1920,
      top: 0,
    });
    expect(open).toHaveBeenCalledWith(
      '/#/bulletin/slideshow/projector?session=s',
      'bulletin-slideshow-projector',
      'popup=yes,width=1920,height=1080,left=1920,top=0',
    );
    expect(popup.opener).toBeNull();
    expect(await host.windowLabels()).toEqual(['bulletin-slideshow-projector']);
    await projector.close();
    expect(popup.close).toHaveBeenCalled();
    await expect(host.createWindow({ label: 'x', url: '/' })).rejects.toThrow('popup_blocked');
  });

  it('answers host-only questions with their browser defaults', async () => {
    const host = createBrowserHost();
    expect(host.isDesktop).toBe(false);
    expect(await host.defaultDownloadDir()).toBe('');
    expect(await host.chooseFolder('/x')).toBeNull();
    expect(await host.appVersion()).toBe('');
    expect(await host.currentWindow().isFullscreen()).toBe(false);
    expect(await host.window('absent').isFullscreen()).toBe(false);
  });
});
