// Test helpers shared by the fakes of the workspace, the editors and the stepper.
import type { AnnouncementItem } from './fields';
import { isThemeCategory } from './options';

type Written = Partial<Pick<AnnouncementItem, 'id' | 'category' | 'title' | 'body'>>;

/**
 * The service's rule for a PUT of the announcements, so fakes answer as it does: an item with
 * an id keeps it; an id-less item takes the next unused id of an existing ordinary item (a
 * theme item: of the same category), else a new one; existing theme items the body leaves out
 * are kept after the others.
 */
export function replaceAnnouncements(
  existing: readonly AnnouncementItem[],
  written: readonly Written[],
  newId: () => string,
): AnnouncementItem[] {
  const used = new Set<string>();
  const items = written.map((w) => {
    const id = (w.id ?? '').trim();
    const repeat = id !== '' && used.has(id);
    if (id && !repeat) used.add(id);
    return { ...w, id: repeat ? '' : id, hadId: id !== '', category: (w.category ?? '').trim() || 'general' };
  });
  const taken = existing.map((e) => used.has(e.id));
  for (const item of items) {
    if (item.id) continue;
    if (!item.hadId) {
      const theme = isThemeCategory(item.category);
      const at = existing.findIndex(
        (e, i) => !taken[i] && (theme ? e.category === item.category : !isThemeCategory(e.category)),
      );
      if (at >= 0) {
        taken[at] = true;
        item.id = existing[at].id;
      }
    }
    if (!item.id) item.id = newId();
    used.add(item.id);
  }
  const kept = existing.filter((e, i) => !taken[i] && isThemeCategory(e.category) && !used.has(e.id));
  return [
    ...items.map(({ id, category, title, body }) => ({
      id,
      sortOrder: 0,
      category,
      title: title ?? '',
      body: body ?? '',
    })),
    ...kept,
  ].map((item, sortOrder) => ({ ...item, sortOrder }));
}
