import { useEffect, useMemo, useState } from 'react';
import { ROLES, useSession, type Role } from '../frame';
import { useLanguage, useTranslate } from '../i18n';
import type { StatusLines } from './statusLines';
import { deleteUser, listUsers, updateUser } from './adminApi';
import { formatTime } from './dates';
import {
  canSaveUser,
  deleteBlockedReason,
  editOf,
  filterUsers,
  nameForConfirm,
  userPatch,
  type AdminUser,
  type UserEdit,
} from './users';

const NAME_COLUMNS = [
  ['firstName', 'admin.colFirstName'],
  ['lastName', 'admin.colLastName'],
] as const;

export function UsersTab({ lines }: { lines: StatusLines }) {
  const t = useTranslate();
  const language = useLanguage();
  const selfId = useSession().user?.id;
  const [users, setUsers] = useState<AdminUser[]>([]);
  const [edits, setEdits] = useState<Record<string, UserEdit>>({});
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState('');
  const [savingId, setSavingId] = useState<string | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const { clear, fail, succeed } = lines;

  // Loaded every time the tab opens; unsaved edits are dropped with the old list.
  useEffect(() => {
    let live = true;
    clear();
    listUsers()
      .then((list) => {
        if (!live) return;
        setUsers(list);
        setEdits(Object.fromEntries(list.map((user) => [user.id, editOf(user)])));
      })
      .catch((failure) => live && fail(failure, 'load_failed'))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [clear, fail]);

  const shown = useMemo(() => filterUsers(users, filter), [users, filter]);

  const edit = (id: string, change: Partial<UserEdit>) =>
    setEdits((current) => ({ ...current, [id]: { ...current[id], ...change } }));

  const save = async (user: AdminUser) => {
    clear();
    setSavingId(user.id);
    try {
      const saved = (await updateUser(user.id, userPatch(user, edits[user.id]))) ?? user;
      setUsers((current) => current.map((u) => (u.id === user.id ? saved : u)));
      setEdits((current) => ({ ...current, [user.id]: editOf(saved) }));
      succeed('admin.usersSaved');
    } catch (failure) {
      fail(failure, 'update_failed');
    } finally {
      setSavingId(null);
    }
  };

  const remove = async (user: AdminUser) => {
    const name = nameForConfirm(user);
    if (!window.confirm(t('admin.deleteUserConfirm', { name, email: user.email }))) return;
    clear();
    setDeletingId(user.id);
    try {
      await deleteUser(user.id);
      setUsers((current) => current.filter((u) => u.id !== user.id));
      succeed('admin.userDeleted', { name });
    } catch (failure) {
      fail(failure, 'delete_failed');
    } finally {
      setDeletingId(null);
    }
  };

  if (loading) {
    return (
      <p role="status" aria-busy="true" className="screen-status">
        {t('admin.usersLoading')}
      </p>
    );
  }

  return (
    <div className="stack">
      <p className="muted">{t('admin.usersIntro')}</p>
      <div className="cluster admin-toolbar">
        <input
          type="search"
          className="input admin-filter-text"
          placeholder={t('admin.usersFilterPlaceholder')}
          aria-label={t('admin.usersFilterPlaceholder')}
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
      </div>
      {shown.length === 0 ? (
        <p className="muted admin-empty">{t(users.length === 0 ? 'admin.usersEmpty' : 'admin.tableNoMatches')}</p>
      ) : (
        <div className="admin-table-wrap">
          <table className="admin-table">
            <thead>
              <tr>
                <th>{t('admin.colEmail')}</th>
                <th>{t('admin.colFirstName')}</th>
                <th>{t('admin.colLastName')}</th>
                <th>{t('admin.colRole')}</th>
                <th>{t('admin.colRegistered')}</th>
                <th>{t('admin.colActions')}</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((user) => {
                const draft = edits[user.id] ?? editOf(user);
                const self = user.id === selfId;
                const blocked = deleteBlockedReason(user, selfId);
                return (
                  <tr key={user.id} data-email={user.email}>
                    <td>
                      <strong>{user.email}</strong>
                      {self && <span className="badge admin-you">{t('admin.usersYou')}</span>}
                    </td>
                    {NAME_COLUMNS.map(([field, label]) => (
                      <td key={field}>
                        <input
                          className="input"
                          aria-label={t(label)}
                          value={draft[field]}
                          onChange={(event) => edit(user.id, { [field]: event.target.value })}
                        />
                      </td>
                    ))}
                    <td>
                      {user.role === 'admin' ? (
                        <span
                          className="admin-role-locked"
                          title={t(self ? 'admin.cannotChangeOwnRole' : 'admin.cannotChangeAdminRole')}
                        >
                          {t('auth.role.admin')}
                        </span>
                      ) : (
                        <select
                          aria-label={t('admin.usersRole')}
                          value={draft.role}
                          onChange={(event) => edit(user.id, { role: event.target.value as Role })}
                        >
                          {ROLES.map((role) => (
                            <option key={role} value={role}>
                              {t(`auth.role.${role}`)}
                            </option>
                          ))}
                        </select>
                      )}
                    </td>
                    <td>{user.createdAt ? formatTime(user.createdAt, language) : '—'}</td>
                    <td className="admin-actions">
                      <button
                        type="button"
                        className="button button--primary"
                        disabled={savingId === user.id || !canSaveUser(user, draft)}
                        onClick={() => save(user)}
                      >
                        {savingId === user.id ? t('admin.usersSaving') : t('admin.usersSave')}
                      </button>
                      <span title={blocked ? t(blocked) : undefined}>
                        <button
                          type="button"
                          className="button button--danger"
                          disabled={blocked !== null || deletingId === user.id}
                          onClick={() => remove(user)}
                        >
                          {deletingId === user.id ? t('admin.deleting') : t('admin.delete')}
                        </button>
                      </span>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <p className="muted admin-count">{t('admin.tableFilteredCount', { shown: shown.length, total: users.length })}</p>
    </div>
  );
}
