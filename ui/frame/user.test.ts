import { describe, expect, it } from 'vitest';
import { displayNameOf, permissionsFor, restoreUser } from './user';

const base = { id: 'u1', email: 'a@b.c' };

describe('restoreUser', () => {
  it.each([
    ['display name split at the first blank', { displayName: 'Alpha Beta Gamma' }, ['Alpha', 'Beta Gamma']],
    ['display name without a blank', { displayName: ' Alpha ' }, ['Alpha', '']],
    ['leading blank keeps the whole text as first name', { displayName: ' Alpha Beta' }, ['Alpha Beta', '']],
    [
      'first name wins over a display name',
      { firstName: ' Ann ', lastName: ' Lee ', displayName: 'X Y' },
      ['Ann', 'Lee'],
    ],
  ])('%s', (_name, fields, [first, last]) => {
    const user = restoreUser({ ...base, ...fields });
    expect([user?.firstName, user?.lastName]).toEqual([first, last]);
  });

  it.each([
    ['no id', { email: 'a@b.c', firstName: 'A' }],
    ['no email', { id: 'x', firstName: 'A' }],
    ['no first name at all', { ...base, lastName: 'B' }],
    ['not an object', 'text'],
  ])('is no user with %s', (_name, value) => {
    expect(restoreUser(value)).toBeNull();
  });

  it.each([
    ['editor', 'member'],
    [undefined, 'member'],
    ['worship_team', 'worship_team'],
  ])('normalises role %s to %s', (role, expected) => {
    expect(restoreUser({ ...base, firstName: 'A', role })?.role).toBe(expected);
  });

  it('joins first and last name leaving empty parts out', () => {
    expect(displayNameOf({ firstName: ' Ann ', lastName: '' })).toBe('Ann');
  });
});

describe('permissionsFor', () => {
  const staff = [
    'canSearch',
    'canAccessPlaylists',
    'canDownload',
    'canMerge',
    'canUpload',
    'canExportToYoutube',
    'canViewBulletin',
    'canEditBulletinWorshipSongs',
    'canPlayPlaylistVideo',
  ];
  it.each([
    [null, []],
    ['member', ['canAccessPlaylists']],
    ['vip', ['canAccessVipVideo', 'canPlayPlaylistVideo', 'isVipOnly']],
    ['worship_team', staff],
    ['creator', [...staff, 'canManageBulletin']],
    ['admin', [...staff, 'canManageBulletin', 'canEdit', 'canAccessVipVideo']],
  ] as const)('%s', (role, granted) => {
    const flags = permissionsFor(role);
    const set = Object.keys(flags).filter((flag) => flags[flag as keyof typeof flags]);
    expect(set.sort()).toEqual([...granted].sort());
  });
});
