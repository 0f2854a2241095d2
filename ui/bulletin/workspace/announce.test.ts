// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { announceSectionSaved, SECTION_SAVED_CHANNEL } from './messages';

const saved = { bulletinId: 'b', sectionId: 'offering', sectionPptxOverrides: { offering: 'blob' }, updatedAt: 't' };

describe('announcing a saved section package', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('posts on the broadcast channel and to a still-open opener at our own origin', async () => {
    const listener = new BroadcastChannel(SECTION_SAVED_CHANNEL);
    const heard = new Promise<unknown>((resolve) => (listener.onmessage = (event) => resolve(event.data)));
    const opener = { closed: false, postMessage: vi.fn() };
    vi.stubGlobal('opener', opener);
    expect(announceSectionSaved(saved)).toBe(true);
    const message = { type: 'pelorin:section-pptx-saved', ...saved };
    expect(opener.postMessage).toHaveBeenCalledWith(message, window.location.origin);
    expect(await heard).toEqual(message);
    listener.close();
  });

  it.each([
    ['no opener', null],
    ['a closed opener', { closed: true, postMessage: vi.fn() }],
  ])('%s: not received by an opener', (_name, opener) => {
    vi.stubGlobal('opener', opener);
    expect(announceSectionSaved(saved)).toBe(false);
  });
});
