// Announcement items as the workspace lists them and as they are written to the service.
import type { AnnouncementItem } from './fields';
import { isThemeCategory } from './options';

/** The category of an item that names none. */
export const DEFAULT_ANNOUNCEMENT_CATEGORY = 'general';

export function announcementCategory(category: string): string {
  return category.trim() || DEFAULT_ANNOUNCEMENT_CATEGORY;
}

/** A new empty item of the default category. */
export function emptyAnnouncement(id: string): AnnouncementItem {
  return { id, sortOrder: 0, category: DEFAULT_ANNOUNCEMENT_CATEGORY, title: '', body: '' };
}

/** The listed announcements (theme items are sections of their own), each with a category. */
export function listedAnnouncements(items: readonly AnnouncementItem[]): AnnouncementItem[] {
  return items
    .filter((item) => !isThemeCategory(item.category))
    .map((item) => ({ ...item, category: announcementCategory(item.category) }));
}

/** An announcement as sent to the service. */
export interface AnnouncementWrite {
  id?: string;
  sortOrder?: number;
  category: string;
  title: string;
  body: string;
}

/** The items as written: in list order, each numbered by its place and given a category. */
export function announcementWrites(items: readonly AnnouncementItem[]): Required<AnnouncementWrite>[] {
  return items.map((item, index) => ({
    id: item.id,
    sortOrder: index,
    category: announcementCategory(item.category),
    title: item.title,
    body: item.body,
  }));
}

/** An item with neither title nor body. */
export function isBlankAnnouncement(item: Pick<AnnouncementItem, 'title' | 'body'>): boolean {
  return item.title.trim() === '' && item.body.trim() === '';
}

/** Texts typed into announcements that the service has not confirmed yet, by item id. */
export type AnnouncementEdits = Record<string, Pick<AnnouncementItem, 'title' | 'body'>>;

/** The items whose texts differ from what the service confirmed (or that it does not have). */
export function announcementEdits(
  items: readonly AnnouncementItem[],
  confirmed: readonly AnnouncementItem[],
): AnnouncementEdits {
  const edits: AnnouncementEdits = {};
  for (const item of items) {
    const known = confirmed.find((c) => c.id === item.id);
    if (!known || known.title !== item.title || known.body !== item.body)
      edits[item.id] = { title: item.title, body: item.body };
  }
  return edits;
}

/** The items with the unconfirmed texts put back over them. */
export function withAnnouncementEdits(
  items: readonly AnnouncementItem[],
  edits: AnnouncementEdits,
): AnnouncementItem[] {
  return items.map((item) => (edits[item.id] ? { ...item, ...edits[item.id] } : item));
}
