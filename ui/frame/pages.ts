import type { MessageKey } from '../i18n';
import type { PageId } from './route';
import type { Permissions } from './user';

interface PageEntry {
  page: PageId;
  label: MessageKey;
}

// The page tabs and drawer entries: the workspace for everyone who may view bulletins (a way
// back from the settings page), the admin page for administrators, and always the settings.
export function pageEntries(permissions: Pick<Permissions, 'canViewBulletin' | 'canEdit'>): PageEntry[] {
  const entries: PageEntry[] = [];
  if (permissions.canViewBulletin) entries.push({ page: 'bulletin', label: 'nav.bulletin' });
  if (permissions.canEdit) entries.push({ page: 'admin', label: 'nav.admin' });
  return [...entries, { page: 'settings', label: 'nav.settings' }];
}

// The page an entry stands for: every page other than admin and settings shows the workspace.
export function entryPage(page: PageId): PageId {
  return page === 'admin' || page === 'settings' ? page : 'bulletin';
}

export function shortNameKey(page: PageId): MessageKey {
  if (page === 'admin') return 'nav.adminShort';
  if (page === 'settings') return 'nav.settingsShort';
  return 'nav.bulletinShort';
}
