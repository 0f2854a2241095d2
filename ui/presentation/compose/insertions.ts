// Slides the composition makes from the announcement slide (template slide 25): one per
// announcement, the theme slides before the doxology, and the user's custom sections.
import {
  ACTIVITY_MEMBERS,
  HOLIDAY_MEMBERS,
  MEETING_MEMBERS,
  normaliseCustomSections,
  THEME_OPTIONS,
  themeOption,
  validActivityKey,
  validHolidayKey,
  type AnnouncementItem,
  type BulletinRecord,
} from '../../bulletin/record/index';
import { deckPlanOf } from '../deckPlan';
import type { OpenPackage } from '../package';
import { duplicateSlide, listSlides, reorderSlides } from '../slides';
import { writeSectionMarker } from '../slideXml';
import { templateSlidePath } from './apply';
import { stretchBodies, writeAnnouncement } from './fillers';
import { hiddenSet, type ComposeOptions } from './selection';

const ANNOUNCEMENT_SLIDE = templateSlidePath(25);
const BAPTISM_SLIDE = templateSlidePath(27);
const DOXOLOGY_SLIDE = 37;

/** Slide 25 for the first announcement, copies after it for the others. */
export function fillAnnouncementSlides(pkg: OpenPackage, announcements: readonly AnnouncementItem[]): void {
  const model = pkg.text(ANNOUNCEMENT_SLIDE);
  if (model === undefined || !announcements.length) return;
  pkg.setText(
    ANNOUNCEMENT_SLIDE,
    writeAnnouncement(stretchBodies(model), announcements[0].title, announcements[0].body, 'announcement'),
  );
  let previous = ANNOUNCEMENT_SLIDE;
  for (const item of announcements.slice(1)) {
    const copy = duplicateSlide(pkg, ANNOUNCEMENT_SLIDE, { insertAfterPath: previous });
    pkg.setText(copy, writeAnnouncement(pkg.text(copy)!, item.title, item.body, 'announcement'));
    previous = copy;
  }
}

/**
 * A theme or custom slide from its copy of slide 25. The copy's own XML is used (not slide
 * 25's) because duplicating renumbered its relationships, and slide 25 is not changed while
 * these slides are made.
 */
function themeSlideXml(copyXml: string, title: string, body: string, section: string): string {
  return writeSectionMarker(writeAnnouncement(stretchBodies(copyXml), title, body, 'theme'), section);
}

interface ThemeItem {
  readonly section: string;
  readonly title: string;
  readonly move?: boolean;
}

/** Theme slides of the bulletin, in the order they follow each other before the doxology. */
export function themeItems(
  b: BulletinRecord,
  options: ComposeOptions,
  customTitles: ReadonlyMap<string, string> = new Map(),
): ThemeItem[] {
  const hidden = hiddenSet(b);
  const shown = (...ids: string[]) => !!options.retainHiddenSections || ids.every((id) => !hidden.has(id));
  const title = (key: string) => themeOption(key)?.slideTitle || customTitles.get(key)?.trim() || ' ';
  const items: ThemeItem[] = [];
  const holiday = validHolidayKey(b.holidayCelebration);
  if (holiday && shown('holiday_celebrations')) items.push({ section: 'holiday_celebrations', title: title(holiday) });
  const activity = validActivityKey(b.activitySelection);
  if (activity && shown('activities')) {
    items.push(
      activity === 'baptism'
        ? { section: 'activities', title: ' ', move: true }
        : { section: 'activities', title: title(activity) },
    );
  }
  for (const option of THEME_OPTIONS) {
    if (option.kind !== 'special_report' && option.key !== 'special_report') continue;
    if (shown(option.sectionId, `theme:${option.key}`)) {
      items.push({ section: option.sectionId, title: option.slideTitle || ' ' });
    }
  }
  return items;
}

/** Inserts the theme slides (and moves the baptism slide) right before the doxology slide. */
export function insertThemeSlides(pkg: OpenPackage, items: readonly ThemeItem[]): void {
  const slides = listSlides(pkg);
  if (!pkg.has(ANNOUNCEMENT_SLIDE) || !slides.length || !items.length) return;
  const doxology = slides.findIndex((s) => s.slideInFile === DOXOLOGY_SLIDE);
  let anchor = slides[doxology > 0 ? doxology - 1 : slides.length - 1].slidePath;
  for (const item of items) {
    if (item.move) {
      if (!pkg.has(BAPTISM_SLIDE)) continue;
      const order = listSlides(pkg)
        .map((s) => s.slidePath)
        .filter((p) => p !== BAPTISM_SLIDE);
      order.splice(order.indexOf(anchor) + 1, 0, BAPTISM_SLIDE);
      reorderSlides(pkg, order);
      if (item.section !== 'baptism')
        pkg.setText(BAPTISM_SLIDE, writeSectionMarker(pkg.text(BAPTISM_SLIDE)!, item.section));
      anchor = BAPTISM_SLIDE;
      continue;
    }
    const copy = duplicateSlide(pkg, ANNOUNCEMENT_SLIDE, { insertAfterPath: anchor });
    pkg.setText(copy, themeSlideXml(pkg.text(copy)!, item.title, ' ', item.section));
    anchor = copy;
  }
}

const GROUP_MEMBERS: Readonly<Record<string, readonly string[]>> = {
  holiday_celebrations: HOLIDAY_MEMBERS,
  activities: ACTIVITY_MEMBERS,
  doxology_benediction: ['doxology', 'benediction'],
};

/** Inserts each custom section's slide after the section it follows; unplaceable ones are skipped. */
export function insertCustomSlides(
  pkg: OpenPackage,
  b: BulletinRecord,
  announcementIds: readonly string[],
  options: ComposeOptions = {},
): void {
  // A hidden custom section is left out like any hidden section (its slide is made only from
  // slide 25, so the deletion of template slides would not reach it).
  const hidden = hiddenSet(b);
  const customs = normaliseCustomSections(b.customSlides).filter(
    (c) => options.retainHiddenSections || !hidden.has(`custom:${c.id}`),
  );
  if (!customs.length || !pkg.has(ANNOUNCEMENT_SLIDE)) return;
  const pathAt = new Map(listSlides(pkg).map((s) => [s.index, s.slidePath]));
  const deck = deckPlanOf(pkg, announcementIds).slides.map((s) => ({
    path: pathAt.get(s.index)!,
    section: s.sectionId,
  }));
  const lastPlaced = new Map<string, string>();
  const inGroup = new Set([
    'announcements_group',
    ...MEETING_MEMBERS,
    ...announcementIds.map((id) => `announcement:${id}`),
  ]);
  for (const custom of customs) {
    let after: string | null | undefined = lastPlaced.get(custom.afterSectionId);
    if (after === undefined && custom.afterSectionId === 'announcements_group') {
      const first = deck.findIndex((s) => inGroup.has(s.section));
      if (first < 0) continue;
      after = first === 0 ? null : deck[first - 1].path;
    } else if (after === undefined) {
      const wanted = new Set([custom.afterSectionId, ...(GROUP_MEMBERS[custom.afterSectionId] ?? [])]);
      const last = deck.findLast((s) => wanted.has(s.section));
      if (!last) continue;
      after = last.path;
    }
    const copy = duplicateSlide(pkg, ANNOUNCEMENT_SLIDE, { insertAfterPath: after });
    const section = `custom:${custom.id}`;
    pkg.setText(copy, themeSlideXml(pkg.text(copy)!, custom.title, custom.body ?? '', section));
    lastPlaced.set(custom.afterSectionId, copy);
    lastPlaced.set(section, copy);
  }
}
