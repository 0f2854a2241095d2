// Route resolution: which page a window location shows. Plain functions of the location, so
// every rule is testable without a browser; the location stays the single source of truth.

export const PAGE_IDS = [
  'bulletin',
  'admin',
  'settings',
  'login',
  'forgot-password',
  'reset-password',
  'worship-songs',
  'verse-invite',
  'message-invite',
  'bulletin-section-invite',
  'bulletin-slideshow-presenter',
  'bulletin-slideshow-projector',
  'library',
  'library-upload',
  'preview',
  'merge',
  'merge-edit',
  'playlists',
  'playlist-lists',
  'vip-video',
] as const;
export type PageId = (typeof PAGE_IDS)[number];

export interface Route {
  page: PageId;
  previewBlobId?: string;
  mergeEditBlobIds?: string[];
  mergeEditTitle?: string;
  playlistId?: string;
  playlistShareToken?: string;
  mergePlaylistId?: string;
  worshipSongsInviteToken?: string;
  worshipSongsBulletinId?: string;
  bulletinSectionInviteToken?: string;
  messageInviteToken?: string;
  verseInviteToken?: string;
  slideshowSessionId?: string;
  resetPasswordToken?: string;
}

interface WindowLocation {
  pathname: string;
  search: string;
  hash: string;
}

interface Resolution {
  route: Route;
  // When set, the location's hash is to be replaced by this one (normalised or retired address).
  replaceHash?: string;
}

const DEFAULT_HASH = '#/bulletin';

// A parameter value, trimmed; empty counts as absent.
function param(query: URLSearchParams, name: string): string | undefined {
  const value = query.get(name)?.trim();
  return value ? value : undefined;
}

function withParams(page: PageId, params: Omit<Route, 'page'>): Route {
  return { page, ...Object.fromEntries(Object.entries(params).filter(([, value]) => value !== undefined)) };
}

function trimTrailingSlashes(pathname: string): string {
  return pathname.replace(/\/+$/, '');
}

// Pages reached through a real path (links in e-mails), with the query parameter that carries
// their token.
const PATH_ROUTES: Readonly<Record<string, { page: PageId; param?: string; field?: keyof Omit<Route, 'page'> }>> = {
  '/forgot-password': { page: 'forgot-password' },
  '/reset-password': { page: 'reset-password', param: 'token', field: 'resetPasswordToken' },
  '/invite/worship-songs': { page: 'worship-songs', param: 'invite', field: 'worshipSongsInviteToken' },
  '/invite/verse': { page: 'verse-invite', param: 'token', field: 'verseInviteToken' },
  '/invite/message': { page: 'message-invite', param: 'token', field: 'messageInviteToken' },
  '/invite/bulletin-section': { page: 'bulletin-section-invite', param: 'token', field: 'bulletinSectionInviteToken' },
};

function isPathRoute(pathname: string): boolean {
  return Object.hasOwn(PATH_ROUTES, trimTrailingSlashes(pathname));
}

function isInvitationPath(pathname: string): boolean {
  return trimTrailingSlashes(pathname).startsWith('/invite/') && isPathRoute(pathname);
}

function isEmptyHash(hash: string): boolean {
  return hash === '' || hash === '#' || hash === '#/';
}

// Earlier addresses of the workspace that bookmarks may still hold.
function isRetiredWorshipHash(hash: string): boolean {
  return hash === '#/worship' || hash.startsWith('#/worship?') || hash.startsWith('#/worship/live');
}

function playlistParams(query: URLSearchParams, wide: boolean) {
  const share = param(query, 'share');
  // A bare id only applies where the wide layout can show the playlist next to the list;
  // shared links and the return from the video service's sign-in always carry it.
  const takeId = wide || share !== undefined || param(query, 'youtube_oauth') !== undefined;
  return { playlistShareToken: share, playlistId: takeId ? param(query, 'id') : undefined };
}

function resolveHash(hash: string, wide: boolean): Route {
  const queryStart = hash.indexOf('?');
  const query = new URLSearchParams(queryStart < 0 ? '' : hash.slice(queryStart + 1));
  const is = (exact: string) => hash === exact;
  const begins = (prefix: string) => hash.startsWith(prefix);
  const isOrQuery = (exact: string) => is(exact) || begins(`${exact}?`);

  if (begins('#/merge/edit')) {
    const ids = (query.get('blobs') ?? '')
      .split(',')
      .map((id) => id.trim())
      .filter(Boolean);
    if (ids.length > 0)
      return withParams('merge-edit', { mergeEditBlobIds: ids, mergeEditTitle: param(query, 'title') });
  }
  if (begins('#/preview/')) {
    const rest = hash.slice('#/preview/'.length);
    const id = (queryStart < 0 ? rest : rest.slice(0, rest.indexOf('?'))).trim();
    if (id) return withParams('preview', { previewBlobId: id });
  }
  if (is('#/library/upload')) return { page: 'library-upload' };
  if (begins('#/merge')) return withParams('merge', { mergePlaylistId: param(query, 'playlist') });
  if (begins('#/playlists/lists')) return withParams('playlist-lists', playlistParams(query, wide));
  if (begins('#/playlists')) return withParams('playlists', playlistParams(query, wide));
  if (is('#/admin')) return { page: 'admin' };
  if (is('#/settings')) return { page: 'settings' };
  if (begins('#/worship-songs')) {
    const invite = param(query, 'invite');
    if (invite) return { page: 'worship-songs', worshipSongsInviteToken: invite };
    const bulletin = param(query, 'bulletin');
    if (bulletin) return { page: 'worship-songs', worshipSongsBulletinId: bulletin };
  }
  if (begins('#/message-invite') || begins('#/bulletin-section-invite')) {
    // Both hash forms open the sermon-presentation invitee screen; the section invitation
    // itself is reached through its path address.
    const token = param(query, 'token');
    if (token) return { page: 'message-invite', messageInviteToken: token };
  }
  const session = param(query, 'session');
  if (session && begins('#/bulletin/slideshow/projector'))
    return { page: 'bulletin-slideshow-projector', slideshowSessionId: session };
  if (session && begins('#/bulletin/slideshow/presenter'))
    return { page: 'bulletin-slideshow-presenter', slideshowSessionId: session };
  if (isOrQuery('#/bulletin')) return { page: 'bulletin' };
  if (is('#/login')) return { page: 'login' };
  if (isOrQuery('#/forgot-password')) return { page: 'forgot-password' };
  if (begins('#/reset-password')) return withParams('reset-password', { resetPasswordToken: param(query, 'token') });
  if (isOrQuery('#/vip')) return { page: 'vip-video' };
  if (begins('#/library')) return { page: 'library' };
  return { page: 'bulletin' };
}

// Path routes first (only while the hash is empty), then the hash. `wide` is false in the
// compact layout.
export function resolveLocation(location: WindowLocation, wide: boolean): Resolution {
  const { hash } = location;
  const path = trimTrailingSlashes(location.pathname);
  if (Object.hasOwn(PATH_ROUTES, path) && isEmptyHash(hash)) {
    const { page, param: name, field } = PATH_ROUTES[path];
    const value = name ? param(new URLSearchParams(location.search), name) : undefined;
    return { route: field ? withParams(page, { [field]: value }) : { page } };
  }
  if (isEmptyHash(hash)) return { route: { page: 'bulletin' }, replaceHash: DEFAULT_HASH };
  if (isRetiredWorshipHash(hash)) return { route: { page: 'bulletin' }, replaceHash: DEFAULT_HASH };
  return { route: resolveHash(hash, wide) };
}

// Where `navigate` sends a page identifier.
function hashForPage(page: PageId, onPathRoute: boolean): string {
  switch (page) {
    case 'merge':
      return '#/merge';
    case 'playlist-lists':
      return '#/playlists/lists';
    case 'playlists':
    case 'bulletin':
      return '#/bulletin';
    case 'admin':
      return '#/admin';
    case 'settings':
      return '#/settings';
    case 'vip-video':
      return '#/vip';
    case 'login':
      return '#/login';
    case 'forgot-password':
      return '#/forgot-password';
    case 'worship-songs':
      // Leaving an invitation page for the worship songs means going back to the workspace.
      return onPathRoute ? '#/bulletin' : '#/library';
    default:
      return '#/library';
  }
}

type NavigationTarget = { kind: 'hash'; hash: string } | { kind: 'load'; url: string };

// On a path route the hash alone cannot change the page (the path wins while the hash is
// empty and the path stays), so the page is loaded afresh from the root.
export function navigationTarget(page: PageId, pathname: string): NavigationTarget {
  const onPathRoute = isPathRoute(pathname);
  const hash = hashForPage(page, onPathRoute);
  return onPathRoute ? { kind: 'load', url: `/${hash}` } : { kind: 'hash', hash };
}

// The playlist operations: in wide layout with an id, the playlist itself; otherwise the list
// when already on it, else the workspace.
export function playlistHash(playlistId: string | undefined, wide: boolean, currentPage: PageId): string {
  const id = playlistId?.trim();
  if (wide && id) return `#/playlists?id=${encodeURIComponent(id)}`;
  return currentPage === 'playlist-lists' ? '#/playlists/lists' : DEFAULT_HASH;
}

export function mergeWithPlaylistHash(playlistId: string): string {
  return `#/merge?playlist=${encodeURIComponent(playlistId)}`;
}

// After signing in: a sign-in or empty address becomes the workspace, except on pages that
// work without an account and on the password pages. Returns the hash to set, if any.
export function hashAfterSignIn(location: WindowLocation): string | undefined {
  const path = trimTrailingSlashes(location.pathname);
  if (isInvitationPath(path) || path === '/forgot-password' || path === '/reset-password') return undefined;
  const { hash } = location;
  const passwordHash = ['#/forgot-password', '#/reset-password'].some((prefix) => hash.startsWith(prefix));
  if (passwordHash) return undefined;
  return hash === '#/login' || isEmptyHash(hash) ? DEFAULT_HASH : undefined;
}
