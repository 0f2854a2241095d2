// Which page a session may stay on, and which screen the frame draws for a route.
import type { PageId, Route } from './route';
import type { Session } from './session';

export type AccessSession = Pick<Session, 'user' | 'loading' | 'hasStoredSession' | 'permissions'>;

// Pages that work without an account (password links and invitations).
const OPEN_PAGES: ReadonlySet<PageId> = new Set([
  'forgot-password',
  'reset-password',
  'verse-invite',
  'message-invite',
  'bulletin-section-invite',
  'worship-songs',
]);

export const DEFAULT_PAGE: PageId = 'bulletin';

// True when the session must leave the page for the default page. Nothing is decided while
// the session is still loading.
export function mustLeavePage(page: PageId, session: AccessSession): boolean {
  if (session.loading || OPEN_PAGES.has(page)) return false;
  const { canViewBulletin, canEdit } = session.permissions;
  switch (page) {
    case 'login':
      return session.user !== null || session.hasStoredSession;
    case 'bulletin':
    case 'bulletin-slideshow-presenter':
    case 'bulletin-slideshow-projector':
      return !canViewBulletin;
    case 'admin':
      return !canEdit;
    default:
      return false;
  }
}

export type AuthMode = 'login' | 'forgot' | 'reset';

export type ScreenChoice =
  | { kind: 'loading' }
  | { kind: 'auth'; mode: AuthMode; resetToken?: string }
  | { kind: 'invite'; page: 'verse-invite' | 'message-invite' | 'bulletin-section-invite'; token: string }
  | { kind: 'worship-songs'; inviteToken?: string; bulletinId?: string }
  | { kind: 'slideshow'; view: 'presenter' | 'projector'; sessionId: string }
  | { kind: 'framed'; screen: 'admin' | 'settings' | 'bulletin' };

const SIGN_IN: ScreenChoice = { kind: 'auth', mode: 'login' };

function inviteToken(route: Route): string | undefined {
  switch (route.page) {
    case 'verse-invite':
      return route.verseInviteToken;
    case 'message-invite':
      return route.messageInviteToken;
    default:
      return route.bulletinSectionInviteToken;
  }
}

export function chooseScreen(route: Route, session: Pick<Session, 'user' | 'loading'>): ScreenChoice {
  const { page } = route;
  if (page === 'verse-invite' || page === 'message-invite' || page === 'bulletin-section-invite') {
    const token = inviteToken(route);
    return token ? { kind: 'invite', page, token } : SIGN_IN;
  }
  if (page === 'worship-songs')
    return {
      kind: 'worship-songs',
      inviteToken: route.worshipSongsInviteToken,
      bulletinId: route.worshipSongsBulletinId,
    };
  if (session.loading) return { kind: 'loading' };
  if (page === 'forgot-password') return { kind: 'auth', mode: 'forgot' };
  if (page === 'reset-password') return { kind: 'auth', mode: 'reset', resetToken: route.resetPasswordToken };
  if (page === 'bulletin-slideshow-presenter' || page === 'bulletin-slideshow-projector') {
    const view = page === 'bulletin-slideshow-presenter' ? 'presenter' : 'projector';
    return route.slideshowSessionId ? { kind: 'slideshow', view, sessionId: route.slideshowSessionId } : SIGN_IN;
  }
  if (!session.user) return SIGN_IN;
  if (page === 'admin' || page === 'settings') return { kind: 'framed', screen: page };
  return { kind: 'framed', screen: 'bulletin' };
}

// Both viewing bulletins and editing: only administrators get the page tabs.
export function hasSeveralPages(session: Pick<Session, 'permissions'>): boolean {
  return session.permissions.canViewBulletin && session.permissions.canEdit;
}
