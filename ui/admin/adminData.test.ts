import { describe, expect, it } from 'vitest';
import {
  filterBulletins,
  NO_FILTERS,
  restoreBulletinItem,
  statusOptions,
  yearOptions,
  type BulletinListItem,
} from './bulletinFilters';
import { canSaveUser, deleteBlockedReason, filterUsers, restoreAdminUser, userPatch, type AdminUser } from './users';

const bulletin = (id: string, serviceDate: string, status = '', book = '', ref = '') =>
  restoreBulletinItem({ id, serviceDate, status, scriptureBook: book, scriptureReference: ref }) as BulletinListItem;

const list = [
  bulletin('a', '2025-12-28', 'draft', 'John', '3:16'),
  bulletin('b', '2026-03-01', ' final '),
  bulletin('c', '2026-03-29', 'draft', 'Psalms', '23'),
  bulletin('d', '2026-04-05'),
  bulletin('e', '2026-13-01', 'draft'),
  bulletin('f', 'soon'),
];

describe('bulletin filters', () => {
  it('offers the years newest first, skipping dates that do not parse', () => {
    expect(yearOptions(list)).toEqual(['2026', '2025']);
  });

  it('offers distinct trimmed statuses in string order', () => {
    expect(statusOptions(list)).toEqual(['draft', 'final']);
  });

  it.each([
    ['year 2026 and March', { year: '2026', month: '3' }, ['b', 'c']],
    ['month only', { month: '12' }, ['a']],
    ['a trimmed status', { status: 'final' }, ['b']],
    ['text in the reference', { text: ' 3:16 ' }, ['a']],
    ['text in the book, any case', { text: 'PSALM' }, ['c']],
    ['text in the date', { text: '2026-04' }, ['d']],
    ['nothing', {}, ['a', 'b', 'c', 'd', 'e', 'f']],
  ])('%s', (_name, change, ids) => {
    expect(filterBulletins(list, { ...NO_FILTERS, ...change }).map((item) => item.id)).toEqual(ids);
  });
});

const user = (id: string, role: string, firstName = 'Ann', email = `${id}@x.org`) =>
  restoreAdminUser({ id, email, firstName, lastName: 'Lee', role, createdAt: '2026-01-01T00:00:00Z' }) as AdminUser;

describe('user edits', () => {
  const admin = user('a1', 'admin');
  const member = user('m1', 'member');

  it.each([
    ['unchanged member', member, {}, false, undefined],
    [
      'member with a new role',
      member,
      { role: 'worship_team' },
      true,
      { firstName: 'Ann', lastName: 'Lee', role: 'worship_team' },
    ],
    ['admin with a new first name', admin, { firstName: 'Anna' }, true, { firstName: 'Anna', lastName: 'Lee' }],
    ['admin whose role somehow changed', admin, { role: 'member' }, false, undefined],
  ] as const)('%s', (_name, target, change, saveable, patch) => {
    const edit = { firstName: target.firstName, lastName: target.lastName, role: target.role, ...change };
    expect(canSaveUser(target, edit)).toBe(saveable);
    if (patch) expect(userPatch(target, edit)).toEqual(patch);
  });

  it('blocks deleting oneself and administrators', () => {
    expect([
      deleteBlockedReason(admin, 'a1'),
      deleteBlockedReason(user('a2', 'admin'), 'a1'),
      deleteBlockedReason(member, 'a1'),
    ]).toEqual(['admin.cannotDeleteSelf', 'admin.cannotChangeAdminRole', null]);
  });

  it('filters by address, full name and role; keeps nameless accounts listed', () => {
    const nameless = user('n1', 'vip', '');
    expect(nameless.firstName).toBe('');
    const users = [admin, member, nameless];
    expect(filterUsers(users, 'ann lee').map((u) => u.id)).toEqual(['a1', 'm1']);
    expect(filterUsers(users, ' N1@X ').map((u) => u.id)).toEqual(['n1']);
    expect(filterUsers(users, 'admin').map((u) => u.id)).toEqual(['a1']);
  });
});
