import { describe, expect, it } from 'vitest';
import { chooseScreen, hasSeveralPages, mustLeavePage, type AccessSession } from './access';
import { PAGE_IDS, type Route } from './route';
import { permissionsFor, type Role } from './user';
import { testUser } from './testing';

const signedIn = (role: Role): AccessSession => ({
  user: testUser(role),
  loading: false,
  hasStoredSession: true,
  permissions: permissionsFor(role),
});
const signedOut: AccessSession = {
  user: null,
  loading: false,
  hasStoredSession: false,
  permissions: permissionsFor(null),
};
const loading: AccessSession = { ...signedOut, loading: true, hasStoredSession: true };
const storedOnly: AccessSession = { ...signedOut, hasStoredSession: true };

describe('mustLeavePage', () => {
  it.each([
    ['admin', signedIn('worship_team'), true],
    ['admin', signedIn('creator'), true],
    ['admin', signedIn('admin'), false],
    ['login', signedIn('member'), true],
    ['login', storedOnly, true],
    ['login', signedOut, false],
    ['bulletin', signedIn('member'), true],
    ['bulletin', signedIn('vip'), true],
    ['bulletin', signedIn('worship_team'), false],
    ['bulletin-slideshow-projector', signedOut, true],
    ['bulletin-slideshow-presenter', signedIn('member'), true],
    ['bulletin-slideshow-projector', signedIn('creator'), false],
    ['settings', signedOut, false],
    ['library', signedIn('member'), false],
  ] as const)('%s for %j', (page, session, leave) => {
    expect(mustLeavePage(page, session)).toBe(leave);
  });

  it('decides nothing while loading, nor on pages open to everyone', () => {
    for (const page of PAGE_IDS) expect(mustLeavePage(page, loading), page).toBe(false);
    for (const page of ['forgot-password', 'reset-password', 'verse-invite', 'worship-songs'] as const)
      expect(mustLeavePage(page, signedIn('member'))).toBe(false);
  });
});

describe('chooseScreen', () => {
  const editor = signedIn('creator');
  it.each<[Route, AccessSession, ReturnType<typeof chooseScreen>]>([
    [{ page: 'verse-invite', verseInviteToken: 'v' }, loading, { kind: 'invite', page: 'verse-invite', token: 'v' }],
    [
      { page: 'bulletin-section-invite', bulletinSectionInviteToken: 'b' },
      signedOut,
      { kind: 'invite', page: 'bulletin-section-invite', token: 'b' },
    ],
    [{ page: 'message-invite' }, editor, { kind: 'auth', mode: 'login' }],
    [
      { page: 'worship-songs', worshipSongsBulletinId: 'b1' },
      loading,
      { kind: 'worship-songs', inviteToken: undefined, bulletinId: 'b1' },
    ],
    [{ page: 'settings' }, loading, { kind: 'loading' }],
    [{ page: 'forgot-password' }, signedOut, { kind: 'auth', mode: 'forgot' }],
    [{ page: 'reset-password', resetPasswordToken: 'r' }, editor, { kind: 'auth', mode: 'reset', resetToken: 'r' }],
    [
      { page: 'bulletin-slideshow-projector', slideshowSessionId: 's' },
      signedOut,
      { kind: 'slideshow', view: 'projector', sessionId: 's' },
    ],
    [{ page: 'bulletin-slideshow-presenter' }, editor, { kind: 'auth', mode: 'login' }],
    [{ page: 'settings' }, signedOut, { kind: 'auth', mode: 'login' }],
    [{ page: 'settings' }, editor, { kind: 'framed', screen: 'settings' }],
    [{ page: 'admin' }, editor, { kind: 'framed', screen: 'admin' }],
    [{ page: 'playlists', playlistId: '4' }, editor, { kind: 'framed', screen: 'bulletin' }],
    [{ page: 'login' }, editor, { kind: 'framed', screen: 'bulletin' }],
  ])('%j', (route, session, screen) => {
    expect(chooseScreen(route, session)).toEqual(screen);
  });
});

describe('hasSeveralPages', () => {
  it.each([
    ['admin', true],
    ['creator', false],
    ['worship_team', false],
  ] as const)('%s', (role, several) => {
    expect(hasSeveralPages(signedIn(role))).toBe(several);
  });
});
