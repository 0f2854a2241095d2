// The deck plan: which bulletin section every slide of a composed deck belongs to, and the
// family-time ordering that the composition applies last. The catalogue facts used here (the
// template slide map and the editing steps) are the few this engine needs; the record rules
// themselves (effective family order, hidden list, theme categories) are passed in by callers.
import { OpenPackage, type PptxFile, type PptxSource } from './package';
import { listSlides, reorderSlides, slideNumber, slidePartNames, type SlideRef } from './slides';
import { readSectionMarker } from './slideXml';

/** Template slide number → owning section. */
const TEMPLATE_SLIDE_SECTIONS: ReadonlyMap<number, string> = new Map(
  (
    [
      ['cover', [1]],
      ['pre_service', [2]],
      ['scripture', [4, 5, 6]],
      ['worship', [8]],
      ['communion', [10, 11, 12, 13]],
      ['welcome', [14]],
      ['youth_prayer', [15]],
      ['testimony_week', [16]],
      ['message', [17]],
      ['family_time', [18]],
      ['offering', [19, 20]],
      ['birthday', [24]],
      ['_announcement_pool', [25, 26]],
      ['baptism', [27]],
      ['weekly_meetings', [28, 29, 30]],
      ['staff_meeting', [31]],
      ['rotation', [32]],
      ['future_testimony', [33]],
      ['service_roster', [34]],
      ['verse_of_week', [35]],
      ['department_reports', [36]],
      ['doxology', [37]],
      ['benediction', [38]],
    ] as const
  ).flatMap(([section, numbers]) => numbers.map((n) => [n, section] as const)),
);
const UNUSED_TEMPLATE_SLIDES: ReadonlySet<number> = new Set([3, 7, 9, 21, 22, 23]);
const LARGEST_TEMPLATE_SLIDE = 38;

export const ANNOUNCEMENT_POOL = '_announcement_pool';
export const UNKNOWN_SECTION = 'unknown';

/** Editing steps in their order, with the sections whose slides each step shows. */
export const STEP_SECTIONS: readonly (readonly [string, readonly string[]])[] = [
  ['cover', ['cover']],
  ['pre_service', ['pre_service']],
  ['scripture', ['scripture']],
  ['worship', ['worship']],
  ['offering', ['offering']],
  ['birthday', ['birthday']],
  ['holiday', ['holiday_celebrations']],
  ['activity', ['activities']],
  ['announcement_item', []],
  ['baptism', ['baptism']],
  ['verse', ['verse_of_week']],
  ['more', ['weekly_meetings', 'staff_meeting', 'rotation', 'future_testimony', 'service_roster']],
];

export interface PlannedSlide {
  readonly index: number;
  readonly slideInFile: number;
  readonly sectionId: string;
}

export interface DeckPlan {
  readonly totalSlides: number;
  readonly slides: readonly PlannedSlide[];
  readonly sections: readonly { readonly id: string; readonly slides: readonly number[] }[];
  readonly wizardSteps: readonly { readonly stepId: string; readonly slides: readonly number[] }[];
}

/** Assigns every slide (except the unused template slides) to a section. */
export function assignSections(slides: readonly SlideRef[], markers: ReadonlyMap<number, string>): PlannedSlide[] {
  const result: PlannedSlide[] = [];
  let current = 'cover';
  for (const slide of slides) {
    const n = slide.slideInFile;
    if (UNUSED_TEMPLATE_SLIDES.has(n)) continue;
    const marker = markers.get(n);
    const templateSection = TEMPLATE_SLIDE_SECTIONS.get(n);
    let sectionId: string;
    if (marker) sectionId = current = marker;
    else if (templateSection) sectionId = current = templateSection;
    else if (n <= LARGEST_TEMPLATE_SLIDE) sectionId = UNKNOWN_SECTION;
    // Copies get part numbers above the template's and belong to the section they follow.
    else sectionId = current;
    result.push({ index: slide.index, slideInFile: n, sectionId });
  }
  return result;
}

/** Section markers of every slide part, keyed by part number. */
export function readMarkers(pkg: OpenPackage): Map<number, string> {
  const markers = new Map<number, string>();
  for (const path of slidePartNames(pkg)) {
    const n = slideNumber(path);
    const marker = n >= 1 ? readSectionMarker(pkg.text(path) ?? '') : undefined;
    if (marker) markers.set(n, marker);
  }
  return markers;
}

function assignAnnouncements(slides: readonly PlannedSlide[], announcementIds: readonly string[]): PlannedSlide[] {
  let next = 0;
  return slides.map((s) =>
    s.sectionId === ANNOUNCEMENT_POOL && next < announcementIds.length
      ? { ...s, sectionId: `announcement:${announcementIds[next++]}` }
      : s,
  );
}

export function planFromSlides(slides: readonly PlannedSlide[]): DeckPlan {
  const sections = new Map<string, number[]>();
  for (const s of slides) {
    const list = sections.get(s.sectionId) ?? [];
    list.push(s.index);
    sections.set(s.sectionId, list);
  }
  return {
    totalSlides: slides.length,
    slides,
    sections: [...sections].map(([id, positions]) => ({ id, slides: positions })),
    wizardSteps: STEP_SECTIONS.map(([stepId, ids]) => ({
      stepId,
      slides: ids.flatMap((id) => sections.get(id) ?? []).sort((a, b) => a - b),
    })),
  };
}

export function deckPlanOf(pkg: OpenPackage, announcementIdsWithSlides: readonly string[] = []): DeckPlan {
  const assigned = assignSections(listSlides(pkg), readMarkers(pkg));
  return planFromSlides(assignAnnouncements(assigned, announcementIdsWithSlides));
}

export async function buildDeckPlan(
  source: PptxSource,
  announcementIdsWithSlides: readonly string[] = [],
): Promise<DeckPlan> {
  return deckPlanOf(await OpenPackage.open(source), announcementIdsWithSlides);
}

/** Positions of the slides whose section is in the effective hidden list. */
export function hiddenSlidePositions(plan: DeckPlan | undefined, hiddenSectionIds: readonly string[]): number[] {
  if (!plan || !hiddenSectionIds.length) return [];
  const hidden = new Set(hiddenSectionIds);
  return plan.slides.filter((s) => hidden.has(s.sectionId)).map((s) => s.index);
}

export function slidesOfSection(sectionId: string | undefined, plan: DeckPlan | undefined): number[] {
  if (!plan || !sectionId) return [];
  return [...(plan.sections.find((s) => s.id === sectionId)?.slides ?? [])];
}

export function firstSlideOfSection(sectionId: string | undefined, plan: DeckPlan | undefined): number | undefined {
  return slidesOfSection(sectionId, plan)[0];
}

export function firstWorshipSlide(plan: DeckPlan | undefined): number | undefined {
  return plan?.wizardSteps.find((s) => s.stepId === 'worship')?.slides[0];
}

export function worshipSlides(plan: DeckPlan | undefined): number[] {
  return slidesOfSection('worship', plan);
}

/** The section of a position; an `unknown` slide takes the nearest earlier known section. */
export function sectionOfPosition(position: number, plan: DeckPlan | undefined): string | undefined {
  if (!plan || position < 1) return undefined;
  const at = plan.slides.findIndex((s) => s.index === position);
  for (let i = at; i >= 0; i--) {
    if (plan.slides[i].sectionId !== UNKNOWN_SECTION) return plan.slides[i].sectionId;
  }
  return undefined;
}

/** Sections from the first family-time slide to the last verse-of-the-week slide. */
export function familySectionSet(plan: DeckPlan | undefined): Set<string> {
  const result = new Set<string>();
  if (!plan) return result;
  const start = plan.slides.findIndex((s) => s.sectionId === 'family_time');
  const end = plan.slides.findLastIndex((s) => s.sectionId === 'verse_of_week');
  if (start < 0 || end < 0 || end < start) return result;
  for (const s of plan.slides.slice(start, end + 1)) if (s.sectionId !== UNKNOWN_SECTION) result.add(s.sectionId);
  return result;
}

export interface FamilyOrderInput {
  /** Ids of the announcements that have slides, in deck order. */
  readonly announcementIdsWithSlides: readonly string[];
  /** The bulletin's effective family order. */
  readonly familyOrder: readonly string[];
  /** Announcement id → category, for announcements that belong to a theme section. */
  readonly announcementCategories?: ReadonlyMap<string, string>;
  /** Theme category (or alias) → its section, or null for an ordinary category. */
  readonly themeCategorySection?: (category: string) => string | null;
  /**
   * Custom sections that stand before the section following them rather than after the one
   * before (those placed in front of the announcements): they move with the section after them.
   */
  readonly customLeadsNext?: (sectionId: string) => boolean;
}

/** The new order of slide paths, or undefined when nothing may change. */
export function familyTimeOrder(pkg: OpenPackage, input: FamilyOrderInput): string[] | undefined {
  const refs = listSlides(pkg);
  const planned = assignAnnouncements(assignSections(refs, readMarkers(pkg)), input.announcementIdsWithSlides);
  const themeSection = input.themeCategorySection ?? (() => null);
  const sectionOf = (id: string) => {
    if (id.startsWith('announcement:')) {
      const category = input.announcementCategories?.get(id.slice('announcement:'.length));
      const section = category ? themeSection(category) : null;
      if (section) return section;
    }
    return themeSection(id) ?? id;
  };
  const sections = planned.map((s) => sectionOf(s.sectionId));
  const pathAt = new Map(refs.map((r) => [r.index, r.slidePath]));
  const paths = planned.map((s) => pathAt.get(s.index)!);

  const start = sections.indexOf('family_time');
  if (start < 0) return undefined;
  let end = sections.findIndex((id, i) => i > start && (id === 'doxology' || id === 'benediction'));
  if (end < 0) end = sections.length;

  const familySlides: string[] = [];
  const leadingCustom: string[] = [];
  const groups = new Map<string, string[]>();
  let lastNonCustom: string | undefined;
  let leadingNext: string[] = [];
  const leadsNext = input.customLeadsNext ?? (() => false);
  for (let i = start; i < end; i++) {
    const id = sections[i];
    if (id === 'family_time') {
      familySlides.push(paths[i]);
      continue;
    }
    const custom = id.startsWith('custom:');
    if (custom && leadsNext(id)) {
      leadingNext.push(paths[i]);
      continue;
    }
    const key = custom ? lastNonCustom : (lastNonCustom = id);
    const slides = custom ? [paths[i]] : [...leadingNext, paths[i]];
    if (!custom) leadingNext = [];
    if (key === undefined) leadingCustom.push(...slides);
    else groups.set(key, [...(groups.get(key) ?? []), ...slides]);
  }
  // Nothing followed them: they stay with the section before them.
  if (leadingNext.length) {
    if (lastNonCustom === undefined) leadingCustom.push(...leadingNext);
    else groups.get(lastNonCustom)!.push(...leadingNext);
  }
  const ordered: string[] = [];
  for (const id of input.familyOrder) {
    const group = groups.get(id);
    if (group) {
      ordered.push(...group);
      groups.delete(id);
    }
  }
  for (const group of groups.values()) ordered.push(...group);
  const result = [...paths.slice(0, start), ...familySlides, ...leadingCustom, ...ordered, ...paths.slice(end)];
  // Every listed slide exactly once, or the deck is left as it is.
  const all = refs.map((r) => r.slidePath);
  if (result.length !== all.length || new Set(result).size !== all.length || !all.every((p) => result.includes(p))) {
    return undefined;
  }
  return result;
}

/** Puts the family-time sections into the bulletin's order; returns the input when unchanged. */
export async function orderFamilyTime<T extends PptxSource>(source: T, input: FamilyOrderInput): Promise<T | PptxFile> {
  const pkg = await OpenPackage.open(source);
  const order = familyTimeOrder(pkg, input);
  const current = listSlides(pkg).map((r) => r.slidePath);
  if (!order || order.every((p, i) => p === current[i])) return source;
  reorderSlides(pkg, order);
  return pkg.toFile();
}
