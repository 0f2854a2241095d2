import type { MessageKey } from '../i18n';
import type { PageId } from './route';

interface PageEntry {
  page: PageId;
  label: MessageKey;
}

// The page tabs and drawer entries. Only administrators both view bulletins and edit, so only
// they get more than one page; everyone else has the settings page besides the workspace.
export function pageEntries(several: boolean): PageEntry[] {
  const settings: PageEntry = { page: 'settings', label: 'nav.settings' };
  if (!several) return [settings];
  return [{ page: 'bulletin', label: 'nav.bulletin' }, { page: 'admin', label: 'nav.admin' }, settings];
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
