import { describe, expect, it } from 'vitest';
import { openChannel, publishOnce, type SlideshowMessage } from './channel';

describe('the session channel', () => {
  it('carries a message sent by this window to its own listener, but not to the posting object', async () => {
    const listener = openChannel('s1');
    const sender = openChannel('s1');
    const heard: SlideshowMessage[] = [];
    const echoed: SlideshowMessage[] = [];
    listener.subscribe((m) => heard.push(m));
    sender.subscribe((m) => echoed.push(m));
    sender.publish({ type: 'fullscreen', from: 'presenter' });
    publishOnce('s1', { type: 'sync', currentSlide: 3, totalSlides: 9, from: 'projector' });
    publishOnce('other', { type: 'close', from: 'projector' });
    await new Promise((r) => setTimeout(r, 50));
    expect(heard).toEqual([
      { type: 'fullscreen', from: 'presenter' },
      { type: 'sync', currentSlide: 3, totalSlides: 9, from: 'projector' },
    ]);
    expect(echoed).toEqual([{ type: 'sync', currentSlide: 3, totalSlides: 9, from: 'projector' }]);
    listener.close();
    sender.close();
  });
});
