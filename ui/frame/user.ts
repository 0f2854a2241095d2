// The signed-in user as the client keeps it, with the role-derived permission flags.
export const ROLES = ['member', 'worship_team', 'creator', 'admin', 'vip'] as const;
export type Role = (typeof ROLES)[number];

export interface User {
  id: string;
  email: string;
  firstName: string;
  lastName: string;
  role: Role;
  phone: string;
  addressLine1: string;
  addressLine2: string;
  city: string;
  stateProvince: string;
  postalCode: string;
  country: string;
}

export function normaliseRole(value: unknown): Role {
  return (ROLES as readonly unknown[]).includes(value) ? (value as Role) : 'member';
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

// "Alpha Beta Gamma" → first "Alpha", last "Beta Gamma"; no blank (or a leading one): all first.
function splitDisplayName(displayName: string): [string, string] {
  const blank = displayName.indexOf(' ');
  if (blank <= 0) return [displayName.trim(), ''];
  return [displayName.slice(0, blank).trim(), displayName.slice(blank + 1).trim()];
}

// A user record from the service or from storage, repaired; null when it is no user.
export function restoreUser(value: unknown): User | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  const id = raw.id === undefined || raw.id === null ? '' : String(raw.id);
  const email = text(raw.email);
  if (!id || !email) return null;
  let firstName = text(raw.firstName);
  let lastName = text(raw.lastName);
  if (!firstName && typeof raw.displayName === 'string' && raw.displayName.trim()) {
    [firstName, lastName] = splitDisplayName(raw.displayName);
  }
  if (!firstName) return null;
  return {
    id,
    email,
    firstName,
    lastName,
    role: normaliseRole(raw.role),
    phone: text(raw.phone),
    addressLine1: text(raw.addressLine1),
    addressLine2: text(raw.addressLine2),
    city: text(raw.city),
    stateProvince: text(raw.stateProvince),
    postalCode: text(raw.postalCode),
    country: text(raw.country),
  };
}

export function displayNameOf(user: Pick<User, 'firstName' | 'lastName'>): string {
  return [user.firstName.trim(), user.lastName.trim()].filter(Boolean).join(' ');
}

export interface Permissions {
  canSearch: boolean;
  canAccessPlaylists: boolean;
  canDownload: boolean;
  canMerge: boolean;
  canUpload: boolean;
  canEdit: boolean;
  canExportToYoutube: boolean;
  canManageBulletin: boolean;
  canViewBulletin: boolean;
  canEditBulletinWorshipSongs: boolean;
  canAccessVipVideo: boolean;
  canPlayPlaylistVideo: boolean;
  isVipOnly: boolean;
}

const STAFF: readonly Role[] = ['worship_team', 'creator', 'admin'];

export function permissionsFor(role: Role | null): Permissions {
  const staff = role !== null && STAFF.includes(role);
  return {
    canSearch: staff,
    canAccessPlaylists: staff || role === 'member',
    canDownload: staff,
    canMerge: staff,
    canUpload: staff,
    canEdit: role === 'admin',
    canExportToYoutube: staff,
    canManageBulletin: role === 'creator' || role === 'admin',
    canViewBulletin: staff,
    canEditBulletinWorshipSongs: staff,
    canAccessVipVideo: role === 'vip' || role === 'admin',
    canPlayPlaylistVideo: staff || role === 'vip',
    isVipOnly: role === 'vip',
  };
}
