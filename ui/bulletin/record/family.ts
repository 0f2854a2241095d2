// The order of the family-time sections. The user's saved order may be old or partial: new
// announcements, families and sections it does not name are merged in next to their
// neighbours in the default order, and ids it names that no longer exist are ignored.
import {
  ACTIVITY_MEMBERS,
  announcementSectionId,
  FAMILY_DEFAULT_ORDER,
  FIXED_SECTION_IDS,
  HOLIDAY_MEMBERS,
  MEETING_MEMBERS,
  SPECIAL_REPORT_MEMBERS,
} from './catalogue';
import type { AnnouncementItem } from './fields';
import { isThemeCategory } from './options';

/** Section ids of the announcements listed among the announcements, in record order. */
export function listedAnnouncementIds(announcements: readonly Pick<AnnouncementItem, 'id' | 'category'>[]): string[] {
  const ids: string[] = [];
  for (const item of announcements ?? []) {
    if (!item || typeof item.id !== 'string' || isThemeCategory(item.category)) continue;
    const id = announcementSectionId(item.id);
    if (!ids.includes(id)) ids.push(id);
  }
  return ids;
}

function expand(id: string, announcementIds: readonly string[]): readonly string[] {
  switch (id) {
    case 'announcements_group':
      return [...announcementIds, ...MEETING_MEMBERS];
    case 'holiday_celebrations':
      return [id, ...HOLIDAY_MEMBERS];
    case 'activities':
      return [id, ...ACTIVITY_MEMBERS];
    case 'special_reports':
      return [id, ...SPECIAL_REPORT_MEMBERS];
    default:
      return [id];
  }
}

export function baseFamilyOrder(announcementIds: readonly string[]): string[] {
  const order: string[] = [];
  for (const entry of FAMILY_DEFAULT_ORDER) {
    for (const id of expand(entry, announcementIds)) {
      if (!id || id === 'announcements_group' || FIXED_SECTION_IDS.has(id) || order.includes(id)) continue;
      order.push(id);
    }
  }
  return order;
}

export function effectiveFamilyOrder(saved: unknown, announcementIds: readonly string[]): string[] {
  const base = baseFamilyOrder(announcementIds);
  const inBase = new Set(base);
  const placed: string[] = [];
  for (const entry of Array.isArray(saved) ? saved : []) {
    if (typeof entry !== 'string' || !entry.trim()) continue;
    const ids =
      entry.trim() === 'announcements_group' ? expand('announcements_group', announcementIds) : [entry.trim()];
    for (const id of ids) if (inBase.has(id) && !placed.includes(id)) placed.push(id);
  }
  if (placed.length === 0) return base;

  base.forEach((id, index) => {
    if (placed.includes(id)) return;
    for (let i = index - 1; i >= 0; i--) {
      const at = placed.indexOf(base[i]);
      if (at >= 0) return void placed.splice(at + 1, 0, id);
    }
    for (let i = index + 1; i < base.length; i++) {
      const at = placed.indexOf(base[i]);
      if (at >= 0) return void placed.splice(at, 0, id);
    }
    placed.push(id);
  });
  return placed;
}
