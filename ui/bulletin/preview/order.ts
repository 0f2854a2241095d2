// The order in which the preview walks the deck's sections: the order of the section list
// (so stepping follows the stepper), not the deck's own order, with the announcements placed
// where the list places them and theme announcements behind the section they belong to.
import type { DeckPlan } from '../../presentation';
import { isAnnouncementSectionId, type FlatSection } from '../record';

export interface PreviewSection {
  readonly id: string;
  readonly slides: readonly number[];
}

const POOL = '_announcement_pool';

/**
 * `themeAnnouncements` maps a section id to the announcement sections of theme-category items
 * assigned to it.
 */
export function orderPreviewSections(
  plan: DeckPlan,
  tree: readonly Pick<FlatSection, 'id'>[],
  themeAnnouncements: ReadonlyMap<string, readonly string[]> = new Map(),
): PreviewSection[] {
  const slidesOf = new Map(plan.sections.map((s) => [s.id, s.slides]));
  const themed = new Set([...themeAnnouncements.values()].flat());
  const placed = new Set<string>();
  const out: PreviewSection[] = [];
  const place = (id: string) => {
    if (placed.has(id)) return;
    const slides = slidesOf.get(id);
    if (!slides?.length) return;
    placed.add(id);
    out.push({ id, slides: [...slides] });
  };
  const listedAnnouncements = () =>
    plan.sections.filter((s) => isAnnouncementSectionId(s.id) && !themed.has(s.id)).map((s) => s.id);

  let announcementsPlaced = false;
  for (const entry of tree) {
    if (isAnnouncementSectionId(entry.id)) {
      place(entry.id);
      announcementsPlaced = true;
      continue;
    }
    if (entry.id === 'weekly_meetings' && !announcementsPlaced) {
      listedAnnouncements().forEach(place);
      announcementsPlaced = true;
    }
    place(entry.id);
    (themeAnnouncements.get(entry.id) ?? []).forEach(place);
  }
  if (!announcementsPlaced) listedAnnouncements().forEach(place);
  for (const section of plan.sections) if (section.id !== POOL) place(section.id);
  return out;
}
