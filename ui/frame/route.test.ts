import { describe, expect, it } from 'vitest';
import {
  hashAfterSignIn,
  mergeWithPlaylistHash,
  navigationTarget,
  PAGE_IDS,
  playlistHash,
  resolveLocation,
  type PageId,
} from './route';

const at = (hash: string, pathname = '/', search = '') => ({ pathname, search, hash });

describe('resolveLocation', () => {
  // [path, search, hash, wide, expected route, replacement hash]
  it.each([
    ['/', '', '', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/bulletin', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/bulletin?step=cover', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/worship', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/worship?tab=2', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/worship/live', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/worship/live/x', true, { page: 'bulletin' }, '#/bulletin'],
    ['/', '', '#/worshipx', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/nowhere', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/merge/edit?blobs=', true, { page: 'merge' }, undefined],
    ['/', '', '#/merge/edit?blobs=%20,%20', true, { page: 'merge' }, undefined],
    [
      '/',
      '',
      '#/merge/edit?blobs=a,%20,b%20&title=%20T%20',
      true,
      { page: 'merge-edit', mergeEditBlobIds: ['a', 'b'], mergeEditTitle: 'T' },
      undefined,
    ],
    ['/', '', '#/merge/edit?blobs=a&title=', true, { page: 'merge-edit', mergeEditBlobIds: ['a'] }, undefined],
    ['/', '', '#/merge?playlist=p7', true, { page: 'merge', mergePlaylistId: 'p7' }, undefined],
    ['/', '', '#/merge?playlist=', true, { page: 'merge' }, undefined],
    ['/', '', '#/preview/b12?from=list', true, { page: 'preview', previewBlobId: 'b12' }, undefined],
    ['/', '', '#/preview/b12', true, { page: 'preview', previewBlobId: 'b12' }, undefined],
    ['/', '', '#/preview/', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/library/upload', true, { page: 'library-upload' }, undefined],
    ['/', '', '#/library/upload?x=1', true, { page: 'library' }, undefined],
    ['/', '', '#/library', true, { page: 'library' }, undefined],
    ['/', '', '#/playlists?id=42', false, { page: 'playlists' }, undefined],
    ['/', '', '#/playlists?id=42', true, { page: 'playlists', playlistId: '42' }, undefined],
    [
      '/',
      '',
      '#/playlists?id=42&share=s',
      false,
      { page: 'playlists', playlistId: '42', playlistShareToken: 's' },
      undefined,
    ],
    ['/', '', '#/playlists?id=42&youtube_oauth=1', false, { page: 'playlists', playlistId: '42' }, undefined],
    ['/', '', '#/playlists?id=%20', true, { page: 'playlists' }, undefined],
    ['/', '', '#/playlists/lists?id=9', false, { page: 'playlist-lists' }, undefined],
    ['/', '', '#/playlists/lists?id=9', true, { page: 'playlist-lists', playlistId: '9' }, undefined],
    ['/', '', '#/admin', true, { page: 'admin' }, undefined],
    ['/', '', '#/admin?tab=users', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/settings', true, { page: 'settings' }, undefined],
    ['/', '', '#/worship-songs?invite=i1', true, { page: 'worship-songs', worshipSongsInviteToken: 'i1' }, undefined],
    [
      '/',
      '',
      '#/worship-songs?invite=&bulletin=b1',
      true,
      { page: 'worship-songs', worshipSongsBulletinId: 'b1' },
      undefined,
    ],
    [
      '/',
      '',
      '#/worship-songs?invite=i1&bulletin=b1',
      true,
      { page: 'worship-songs', worshipSongsInviteToken: 'i1' },
      undefined,
    ],
    ['/', '', '#/worship-songs', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/message-invite?token=m', true, { page: 'message-invite', messageInviteToken: 'm' }, undefined],
    [
      '/',
      '',
      '#/bulletin-section-invite?token=t',
      true,
      { page: 'message-invite', messageInviteToken: 't' },
      undefined,
    ],
    ['/', '', '#/message-invite?token=', true, { page: 'bulletin' }, undefined],
    [
      '/',
      '',
      '#/bulletin/slideshow/projector?session=s',
      true,
      { page: 'bulletin-slideshow-projector', slideshowSessionId: 's' },
      undefined,
    ],
    [
      '/',
      '',
      '#/bulletin/slideshow/presenter?session=s',
      true,
      { page: 'bulletin-slideshow-presenter', slideshowSessionId: 's' },
      undefined,
    ],
    ['/', '', '#/bulletin/slideshow/projector', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/login', true, { page: 'login' }, undefined],
    ['/', '', '#/login?next=x', true, { page: 'bulletin' }, undefined],
    ['/', '', '#/forgot-password?email=a', true, { page: 'forgot-password' }, undefined],
    ['/', '', '#/reset-password?token=%20r%20', true, { page: 'reset-password', resetPasswordToken: 'r' }, undefined],
    ['/', '', '#/reset-password?token=', true, { page: 'reset-password' }, undefined],
    ['/', '', '#/vip', true, { page: 'vip-video' }, undefined],
    ['/', '', '#/vip?v=1', true, { page: 'vip-video' }, undefined],
    ['/', '', '#/vipx', true, { page: 'bulletin' }, undefined],
    // Path routes decide while the hash is empty, trailing slashes ignored.
    [
      '/invite/bulletin-section',
      '?token=t',
      '',
      true,
      { page: 'bulletin-section-invite', bulletinSectionInviteToken: 't' },
      undefined,
    ],
    ['/invite/verse//', '?token=v', '#', true, { page: 'verse-invite', verseInviteToken: 'v' }, undefined],
    ['/invite/verse', '', '', true, { page: 'verse-invite' }, undefined],
    ['/invite/message', '?token=%20', '', true, { page: 'message-invite' }, undefined],
    [
      '/invite/worship-songs',
      '?invite=w&token=x',
      '#/',
      true,
      { page: 'worship-songs', worshipSongsInviteToken: 'w' },
      undefined,
    ],
    ['/reset-password/', '?token=r', '', true, { page: 'reset-password', resetPasswordToken: 'r' }, undefined],
    ['/forgot-password', '', '', true, { page: 'forgot-password' }, undefined],
    ['/invite/verse', '?token=v', '#/settings', true, { page: 'settings' }, undefined],
    ['/invite/other', '?token=v', '', true, { page: 'bulletin' }, '#/bulletin'],
    ['/constructor', '', '', true, { page: 'bulletin' }, '#/bulletin'],
  ] as const)('%s%s%s (wide %s)', (pathname, search, hash, wide, route, replaceHash) => {
    expect(resolveLocation({ pathname, search, hash }, wide)).toEqual(
      replaceHash === undefined ? { route } : { route, replaceHash },
    );
  });
});

describe('navigationTarget', () => {
  const expected: Record<PageId, string> = {
    merge: '#/merge',
    'playlist-lists': '#/playlists/lists',
    playlists: '#/bulletin',
    admin: '#/admin',
    settings: '#/settings',
    bulletin: '#/bulletin',
    'vip-video': '#/vip',
    login: '#/login',
    'forgot-password': '#/forgot-password',
    'worship-songs': '#/library',
    'reset-password': '#/library',
    'verse-invite': '#/library',
    'message-invite': '#/library',
    'bulletin-section-invite': '#/library',
    'bulletin-slideshow-presenter': '#/library',
    'bulletin-slideshow-projector': '#/library',
    library: '#/library',
    'library-upload': '#/library',
    preview: '#/library',
    'merge-edit': '#/library',
  };

  it.each(PAGE_IDS)('sets the hash for %s', (page) => {
    expect(navigationTarget(page, '/')).toEqual({ kind: 'hash', hash: expected[page] });
  });

  it('loads the page afresh from a path route', () => {
    expect(navigationTarget('settings', '/invite/verse/')).toEqual({ kind: 'load', url: '/#/settings' });
    expect(navigationTarget('worship-songs', '/invite/worship-songs')).toEqual({ kind: 'load', url: '/#/bulletin' });
  });
});

describe('playlist navigation', () => {
  it.each([
    ['42', true, 'bulletin', '#/playlists?id=42'],
    ['42', false, 'bulletin', '#/bulletin'],
    ['42', false, 'playlist-lists', '#/playlists/lists'],
    [undefined, true, 'playlist-lists', '#/playlists/lists'],
    ['  ', true, 'settings', '#/bulletin'],
    ['a&b', true, 'bulletin', '#/playlists?id=a%26b'],
  ] as const)('id %s, wide %s, from %s', (id, wide, page, hash) => {
    expect(playlistHash(id, wide, page)).toBe(hash);
  });

  it('merges with a playlist', () => {
    expect(mergeWithPlaylistHash('p 1')).toBe('#/merge?playlist=p%201');
  });
});

describe('hashAfterSignIn', () => {
  it.each([
    [at('#/login'), '#/bulletin'],
    [at(''), '#/bulletin'],
    [at('#'), '#/bulletin'],
    [at('#/'), '#/bulletin'],
    [at('#/settings'), undefined], // signing in from a protected page stays there
    [at('#/forgot-password'), undefined],
    [at('#/reset-password?token=x'), undefined],
    [at('', '/invite/verse', '?token=t'), undefined],
    [at('#/login', '/forgot-password/'), undefined],
    [at('#/login', '/reset-password'), undefined],
    [at('#/login', '/elsewhere'), '#/bulletin'],
  ])('%j gives %s', (location, hash) => {
    expect(hashAfterSignIn(location)).toBe(hash);
  });
});
