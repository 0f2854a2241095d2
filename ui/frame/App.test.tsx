// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setLanguage } from '../i18n';
import type { Role } from './user';
import { setWindowWidth, testUser } from './testing';
import { FrameView } from './App';
import type { ScreenRegistry } from './screenProps';
import { SessionContext, signedOutSession, sessionFieldsFor, type Session } from './session';

// Stand-ins that name themselves, so the test sees which screen the frame chose.
const named = (name: string) => (props: object) => <p>{`${name} ${JSON.stringify(props)}`}</p>;
const screens: ScreenRegistry = {
  bulletin: named('workspace'),
  admin: named('admin'),
  settings: named('settings'),
  auth: named('auth'),
  'verse-invite': named('verse-invite'),
  'message-invite': named('message-invite'),
  'bulletin-section-invite': named('section-invite'),
  'worship-songs': named('worship-songs'),
  'slideshow-presenter': named('presenter'),
  'slideshow-projector': named('projector'),
};

const sessionOf = (role: Role | null, extra: Partial<Session> = {}): Session => ({
  ...signedOutSession,
  ...sessionFieldsFor(role ? testUser(role) : null),
  hasStoredSession: role !== null,
  ...extra,
});

function renderFrame(session: Session) {
  const view = render(
    <SessionContext.Provider value={session}>
      <FrameView screens={screens} />
    </SessionContext.Provider>,
  );
  return {
    ...view,
    rerenderWith: (next: Session) =>
      view.rerender(
        <SessionContext.Provider value={next}>
          <FrameView screens={screens} />
        </SessionContext.Provider>,
      ),
  };
}

beforeEach(() => {
  setWindowWidth(1280);
  setLanguage('en');
  window.history.replaceState(null, '', '/');
});
afterEach(cleanup);

describe('the frame', () => {
  it.each([
    ['worship_team', ['Sunday bulletin', 'Settings']],
    ['creator', ['Sunday bulletin', 'Settings']],
    ['admin', ['Sunday bulletin', 'Admin', 'Settings']],
    ['member', ['Settings']],
  ] as const)('offers %s the tabs %j, so the settings page leads back to the workspace', async (role, tabs) => {
    window.location.hash = '#/settings';
    renderFrame(sessionOf(role));
    expect(await screen.findByText(/^settings/)).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(tabs);
  });

  it('sends a worship-team member away from the admin page', async () => {
    window.location.hash = '#/admin';
    renderFrame(sessionOf('worship_team'));
    expect(await screen.findByText(/^workspace/)).toBeTruthy();
    expect(window.location.hash).toBe('#/bulletin');
  });

  it('shows the sign-in screen for #/settings while signed out, and settings once signed in', async () => {
    window.location.hash = '#/settings';
    const { rerenderWith } = renderFrame(sessionOf(null));
    expect(await screen.findByText(/^auth \{"mode":"login"\}/)).toBeTruthy();
    rerenderWith(sessionOf('creator'));
    expect(await screen.findByText(/^settings/)).toBeTruthy();
    expect(window.location.hash).toBe('#/settings');
    expect(document.title).toBe('Settings — Ellenvale Church');
  });

  it('waits for the session check before sending a projector without permission to the workspace', async () => {
    window.location.hash = '#/bulletin/slideshow/projector?session=s';
    const { rerenderWith } = renderFrame(sessionOf(null, { loading: true, hasStoredSession: true }));
    expect(screen.getByRole('status').textContent).toBe('Loading…');
    expect(window.location.hash).toBe('#/bulletin/slideshow/projector?session=s');
    rerenderWith(sessionOf('member'));
    await screen.findByText(/^workspace/);
    expect(window.location.hash).toBe('#/bulletin');
  });

  it('shows invitee screens while the session is still loading, and "Loading…" elsewhere', async () => {
    window.history.replaceState(null, '', '/invite/verse?token=v1');
    const { unmount } = renderFrame(sessionOf(null, { loading: true }));
    expect(await screen.findByText('verse-invite {"token":"v1"}')).toBeTruthy();
    unmount();
    window.history.replaceState(null, '', '/#/admin');
    renderFrame(sessionOf(null, { loading: true }));
    expect(screen.getByRole('status').textContent).toBe('Loading…');
  });

  it('looks the document title up again when the language changes', async () => {
    window.location.hash = '#/admin';
    renderFrame(sessionOf('admin'));
    await screen.findByText(/^admin/);
    expect(document.title).toBe('Admin — Ellenvale Church');
    act(() => setLanguage('zh-TW'));
    expect(document.title).toBe('管理 — 艾倫谷教會');
    expect(document.documentElement.lang).toBe('zh-TW');
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['主日週報', '管理', '設定']);
  });

  it('moves between the page tabs with the arrow keys, one tab stop for the list', async () => {
    window.location.hash = '#/settings';
    renderFrame(sessionOf('admin'));
    await screen.findByText(/^settings/);
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([-1, -1, 0]);
    tabs[2].focus();
    fireEvent.keyDown(tabs[2], { key: 'ArrowRight' });
    expect(document.activeElement).toBe(tabs[0]);
    fireEvent.keyDown(tabs[0], { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(tabs[2]);
  });
});
