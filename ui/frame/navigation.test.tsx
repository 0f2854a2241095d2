// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { FrameProvider, useFrame, type Frame } from './navigation';
import { setWindowWidth } from './testing';

function renderFrame(width: number) {
  setWindowWidth(width);
  const current: { frame?: Frame } = {};
  function Probe() {
    current.frame = useFrame();
    return null;
  }
  render(
    <FrameProvider>
      <Probe />
    </FrameProvider>,
  );
  return () => current.frame!;
}

// Hash changes arrive as events; let them be delivered and rendered.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  cleanup();
  window.history.replaceState(null, '', '/');
});

describe('frame navigation', () => {
  it('normalises an empty address at start without adding a history entry', () => {
    const before = window.history.length;
    const frame = renderFrame(1280);
    expect(frame().route).toEqual({ page: 'bulletin' });
    expect(window.location.hash).toBe('#/bulletin');
    expect(window.history.length).toBe(before);
  });

  it('follows hash changes made outside the frame', async () => {
    const frame = renderFrame(1280);
    window.location.hash = '#/merge?playlist=p1';
    await settle();
    expect(frame().route).toEqual({ page: 'merge', mergePlaylistId: 'p1' });
  });

  it.each([
    [1280, '#/playlists?id=42'],
    [1000, '#/bulletin'],
  ])('at %i pixels a playlist goes to %s and the route carries its id', async (width, hash) => {
    const frame = renderFrame(width);
    act(() => frame().navigateToPlaylist('42'));
    await settle();
    expect(window.location.hash).toBe(hash);
    expect(frame().route.playlistId).toBe('42');
  });

  it('closes the drawer on every page change', async () => {
    const frame = renderFrame(1000);
    act(() => frame().setDrawerOpen(true));
    expect(frame().drawerOpen).toBe(true);
    act(() => frame().navigate('settings'));
    await settle();
    expect(frame().route.page).toBe('settings');
    expect(frame().drawerOpen).toBe(false);
  });
});
