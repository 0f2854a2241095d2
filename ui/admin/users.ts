import { displayNameOf, restoreUser, type Role, type User } from '../frame';

// Users as the administration screen lists and edits them.
export interface AdminUser extends User {
  createdAt: string;
}

export interface UserEdit {
  firstName: string;
  lastName: string;
  role: Role;
}

// Lenient on names: an account must stay listed (and fixable) even when its name is empty.
function namelessUser(raw: Record<string, unknown>): User | null {
  const user = restoreUser({ ...raw, firstName: '?' });
  return user && { ...user, firstName: '' };
}

export function restoreAdminUser(value: unknown): AdminUser | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  const user = restoreUser(raw) ?? namelessUser(raw);
  return user && { ...user, createdAt: typeof raw.createdAt === 'string' ? raw.createdAt : '' };
}

export function editOf(user: AdminUser): UserEdit {
  return { firstName: user.firstName, lastName: user.lastName, role: user.role };
}

const isAdmin = (user: AdminUser) => user.role === 'admin';

export function canSaveUser(user: AdminUser, edit: UserEdit): boolean {
  if (edit.firstName !== user.firstName || edit.lastName !== user.lastName) return true;
  return !isAdmin(user) && edit.role !== user.role;
}

// Names as typed; the role only for a non-administrator whose role changed.
export function userPatch(user: AdminUser, edit: UserEdit): { firstName: string; lastName: string; role?: Role } {
  const patch: { firstName: string; lastName: string; role?: Role } = {
    firstName: edit.firstName,
    lastName: edit.lastName,
  };
  if (!isAdmin(user) && edit.role !== user.role) patch.role = edit.role;
  return patch;
}

export function filterUsers(users: readonly AdminUser[], text: string): AdminUser[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [...users];
  return users.filter(
    (user) =>
      user.email.toLowerCase().includes(needle) ||
      `${user.firstName} ${user.lastName}`.toLowerCase().includes(needle) ||
      user.role.includes(needle),
  );
}

// The name a delete confirmation shows: the display name, else the address.
export function nameForConfirm(user: AdminUser): string {
  return displayNameOf(user) || user.email;
}

// Why a row's delete button is disabled, as a message key; null when it is enabled.
export function deleteBlockedReason(
  user: AdminUser,
  selfId: string | undefined,
): 'admin.cannotDeleteSelf' | 'admin.cannotChangeAdminRole' | null {
  if (user.id === selfId) return 'admin.cannotDeleteSelf';
  if (isAdmin(user)) return 'admin.cannotChangeAdminRole';
  return null;
}
