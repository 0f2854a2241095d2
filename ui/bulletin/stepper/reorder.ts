// Reordering the family time. A drop gives the new order of the block's ids; custom sections
// follow their anchor section (they are placed by anchor, not by position), so the drop is
// adjusted before it becomes familySectionOrder, and announcements take the order the drop
// gave them.
import {
  type AnnouncementItem,
  type CustomSection,
  announcementItemId,
  customItemId,
  customSectionId,
  isCustomSectionId,
} from '../record';

// The drag gesture itself is the one the worship track lists use.
export { dropTarget, gapIndex, moveItem, rowShift, slotHeight, type RowBox } from '../../worship';

interface ReorderResult {
  readonly familySectionOrder: string[];
  /** Present only when an anchor changed. */
  readonly customSlides?: CustomSection[];
  /** Present only when the announcements' order changed. */
  readonly announcements?: AnnouncementItem[];
}

/** Custom sections riding on a section: those anchored to it, and to them, in list order. */
function riders(list: readonly string[], anchor: string, customs: readonly CustomSection[]): string[] {
  const own = new Set<string>();
  const collect = (id: string) => {
    for (const c of customs) {
      const cid = customSectionId(c.id);
      if (c.afterSectionId === id && !own.has(cid)) {
        own.add(cid);
        collect(cid);
      }
    }
  };
  collect(anchor);
  return list.filter((id) => own.has(id));
}

export function applyReorder(
  dropped: readonly string[],
  movedId: string,
  customSlides: readonly CustomSection[],
  announcements: readonly AnnouncementItem[],
): ReorderResult {
  let list = [...dropped];
  let customs = customSlides;

  if (isCustomSectionId(movedId)) {
    const at = list.indexOf(movedId);
    const anchor = list
      .slice(0, at)
      .reverse()
      .find((id) => !isCustomSectionId(id));
    const bare = customItemId(movedId);
    const current = customSlides.find((c) => c.id === bare);
    if (anchor !== undefined && current && anchor !== current.afterSectionId) {
      customs = customSlides.map((c) => (c.id === bare ? { ...c, afterSectionId: anchor } : c));
    } else if (anchor === undefined && current && list.includes(current.afterSectionId)) {
      list.splice(at, 1);
      list.splice(list.indexOf(current.afterSectionId) + 1, 0, movedId);
    }
  } else {
    const own = riders(list, movedId, customSlides);
    list = list.filter((id) => !own.includes(id));
    let at = list.indexOf(movedId);
    const before = list
      .slice(0, at)
      .reverse()
      .find((id) => !isCustomSectionId(id));
    if (before !== undefined) {
      // Dropped between a section and its custom sections: go after them instead.
      const beforeRiders = riders(list, before, customSlides);
      let end = at + 1;
      while (end < list.length && beforeRiders.includes(list[end])) end++;
      if (end > at + 1) {
        list.splice(at, 1);
        at = end - 1;
        list.splice(at, 0, movedId);
      }
    }
    list.splice(at + 1, 0, ...own);
  }

  const result: ReorderResult = { familySectionOrder: list };
  const withCustoms = customs !== customSlides ? { ...result, customSlides: [...customs] } : result;
  const reordered = reorderAnnouncements(announcements, list);
  return reordered ? { ...withCustoms, announcements: reordered } : withCustoms;
}

/** Announcements in the order their ids take in the list; null when that changes nothing. */
function reorderAnnouncements(
  announcements: readonly AnnouncementItem[],
  order: readonly string[],
): AnnouncementItem[] | null {
  const rank = new Map<string, number>();
  order.forEach((id, i) => {
    const item = announcementItemId(id);
    if (item !== null) rank.set(item, i);
  });
  const sorted = announcements
    .map((item, index) => ({ item, index, key: rank.get(item.id) ?? Infinity }))
    .sort((a, b) => a.key - b.key || a.index - b.index)
    .map((entry) => entry.item);
  if (sorted.every((item, i) => item === announcements[i])) return null;
  return sorted.map((item, i) => ({ ...item, sortOrder: i }));
}
