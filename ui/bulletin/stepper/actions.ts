// What the stepper's actions change in memory and send to the service. Each action changes
// the open record first, then writes; a failed write leaves the change until the next reload
// or live update and is reported with the service's code (or the transport's message).
import { errorMessageOf } from '../../api';
import { cutTitle, type BulletinEditing } from '../editors';
import {
  announcementWrites,
  type BulletinRecord,
  announcementSectionId,
  customItemId,
  customSectionId,
  effectiveHiddenSections,
  emptyAnnouncement,
  isThemeCategory,
  listedAnnouncements,
  newId,
  normaliseRecordOnLoad,
  setSectionsHidden,
} from '../record';
import { affectedIds } from './entries';
import { applyReorder } from './reorder';

/** The workspace as it is now; actions read it again after every await. */
export type Live = () => BulletinEditing;

async function attempt(live: Live, write: () => Promise<void>): Promise<boolean> {
  live().clearError();
  try {
    await write();
    return true;
  } catch (error) {
    live().showError(errorMessageOf(error));
    return false;
  }
}

/**
 * Inserts a new empty announcement after the listed ones; resolves with its section id. The
 * list written is the record's whole list: the items of special sections are not listed in
 * the workspace, and a list without them would delete them.
 */
export async function addAnnouncement(live: Live): Promise<string | null> {
  const all = live().record.announcements;
  const item = emptyAnnouncement(newId());
  const firstTheme = all.findIndex((a) => isThemeCategory(a.category));
  const at = firstTheme < 0 ? all.length : firstTheme;
  const items = announcementWrites([...all.slice(0, at), item, ...all.slice(at)]);
  live().setAnnouncements(listedAnnouncements(items));
  live().updateRecord({ ...live().record, announcements: items });
  const ok = await attempt(live, async () => {
    live().acceptRecord(await live().putAnnouncements(items));
  });
  return ok ? announcementSectionId(item.id) : null;
}

/** Removes an announcement and every trace of its section id; resolves with the next selection. */
export async function removeAnnouncement(live: Live, sectionId: string): Promise<string | null> {
  const { record } = live();
  const remaining = announcementWrites(record.announcements.filter((a) => announcementSectionId(a.id) !== sectionId));
  const fields = {
    ...setSectionsHidden(record.hiddenSections, [sectionId], false),
    familySectionOrder: record.familySectionOrder.filter((id) => id !== sectionId),
  };
  live().setAnnouncements(listedAnnouncements(remaining));
  live().updateRecord({ ...record, ...fields, announcements: remaining });
  const listed = remaining.find((a) => !isThemeCategory(a.category));
  const next = listed ? announcementSectionId(listed.id) : 'activities';
  const ok = await attempt(live, async () => {
    await live().putAnnouncements(remaining);
    live().acceptRecord(await live().patch(fields));
  });
  return ok ? next : null;
}

export async function addSectionAfter(live: Live, entryId: string): Promise<string | null> {
  const id = newId();
  const customSlides = [...live().record.customSlides, { id, afterSectionId: entryId, title: '' }];
  live().updateRecord({ ...live().record, customSlides });
  const ok = await attempt(live, async () => {
    live().acceptRecord(await live().patch({ customSlides }));
  });
  return ok ? customSectionId(id) : null;
}

export async function renameSection(live: Live, sectionId: string, title: string): Promise<boolean> {
  const id = customItemId(sectionId);
  const { record } = live();
  const current = record.customSlides.find((c) => c.id === id);
  const next = cutTitle(title);
  if (!current || next === current.title) return true;
  const customSlides = record.customSlides.map((c) => (c.id === id ? { ...c, title: next } : c));
  live().updateRecord({ ...record, customSlides });
  return attempt(live, async () => {
    live().acceptRecord(await live().patch({ customSlides }));
  });
}

/** Removes a custom section and its replacement slides; resolves with the section to select. */
export async function removeSection(live: Live, sectionId: string): Promise<string | null> {
  const id = customItemId(sectionId);
  const { record } = live();
  const removed = record.customSlides.find((c) => c.id === id);
  const customSlides = record.customSlides.filter((c) => c.id !== id);
  const sectionPptxOverrides = { ...record.sectionPptxOverrides };
  delete sectionPptxOverrides[customSectionId(id ?? '')];
  live().updateRecord({ ...record, customSlides, sectionPptxOverrides });
  const ok = await attempt(live, async () => {
    live().acceptRecord(await live().patch({ customSlides, sectionPptxOverrides }));
  });
  return ok ? removed?.afterSectionId || 'welcome' : null;
}

const sortedKey = (list: readonly string[]) => [...list].sort().join('\n');

/** Hides or shows an entry with what it holds (and, when showing, what holds it). */
export async function setHidden(live: Live, entryId: string, hide: boolean): Promise<boolean> {
  const { record } = live();
  const fields = setSectionsHidden(record.hiddenSections, affectedIds(record, entryId, hide), hide);
  live().updateRecord({ ...record, ...fields });
  if (!hide) {
    live().onSelect(entryId);
    live().refreshPreview(280);
  }
  return attempt(live, async () => {
    const answer = await live().patch(fields);
    live().showSuccess('bulletin.saved');
    const now = live().record;
    // Only the reply to the latest toggle may replace the record; an earlier reply arriving
    // late would otherwise undo a later toggle.
    if (sortedKey(effectiveHiddenSections(now)) === sortedKey(effectiveHiddenSections(fields))) {
      live().acceptRecord(answer);
    } else {
      const updatedAt = normaliseRecordOnLoad(answer).updatedAt;
      if (updatedAt) live().updateRecord({ ...now, updatedAt });
    }
  });
}

/** Writes a new family-time order from a drop; nothing when the drop changed nothing. */
export async function reorderFamily(live: Live, dropped: readonly string[], movedId: string): Promise<boolean> {
  const { record } = live();
  const result = applyReorder(dropped, movedId, record.customSlides, record.announcements);
  const next: BulletinRecord = { ...record, ...result };
  live().updateRecord(next);
  if (result.announcements) live().setAnnouncements(result.announcements.filter((a) => !isThemeCategory(a.category)));
  return attempt(live, async () => {
    const fields = result.customSlides
      ? { familySectionOrder: result.familySectionOrder, customSlides: result.customSlides }
      : { familySectionOrder: result.familySectionOrder };
    let answer = await live().patch(fields);
    if (result.announcements) answer = await live().putAnnouncements(announcementWrites(result.announcements));
    live().acceptRecord(answer);
  });
}
