// The fixed section catalogue: the deck's sections in deck order, the template slides each
// one owns, the editing steps and the families of the family time. Everything that selects,
// hides, orders or builds sections reads these tables, so they are plain data.

export type SectionId = string;

export interface CatalogueNode {
  readonly id: SectionId;
  /** Editing step that edits the section, or null when it has none. */
  readonly step: StepId | null;
  /** Template slide numbers owned by the section. */
  readonly slides: readonly number[];
  /** A heading that owns no slides and cannot be selected itself. */
  readonly groupOnly?: boolean;
  readonly children?: readonly CatalogueNode[];
}

export const STEP_IDS = [
  'cover',
  'pre_service',
  'scripture',
  'worship',
  'offering',
  'birthday',
  'holiday',
  'activity',
  'announcement_item',
  'baptism',
  'verse',
  'more',
] as const;
export type StepId = (typeof STEP_IDS)[number];

export interface EditingStep {
  readonly id: StepId;
  readonly sectionId: SectionId;
  readonly slides: readonly number[];
  readonly labelKey: string;
}

export const EDITING_STEPS: readonly EditingStep[] = (
  [
    ['cover', 'cover', [1]],
    ['pre_service', 'pre_service', [2]],
    ['scripture', 'scripture', [4, 5, 6]],
    ['worship', 'worship', [8]],
    ['offering', 'offering', [19, 20]],
    ['birthday', 'birthday', [24]],
    ['holiday', 'holiday_celebrations', []],
    ['activity', 'activities', []],
    ['announcement_item', 'announcement_item', [25, 26]],
    ['baptism', 'baptism', [27]],
    ['verse', 'verse_of_week', [35]],
    ['more', 'more', [31, 32, 33, 34, 36]],
  ] as const
).map(([id, sectionId, slides]) => ({ id, sectionId, slides, labelKey: `bulletin.steps.${id}` }));

export function stepIndex(step: StepId): number {
  return STEP_IDS.indexOf(step);
}

const node = (
  id: SectionId,
  step: StepId | null,
  slides: readonly number[],
  children?: readonly CatalogueNode[],
  groupOnly = false,
): CatalogueNode => ({ id, step, slides, ...(children ? { children } : {}), ...(groupOnly ? { groupOnly } : {}) });

export const MEETING_MEMBERS = [
  'weekly_meetings',
  'staff_meeting',
  'rotation',
  'future_testimony',
  'service_roster',
] as const;
export const HOLIDAY_MEMBERS = [
  'theme:christmas',
  'theme:new-year',
  'theme:thanksgiving',
  'theme:easter',
  'theme:mother',
  'theme:father',
  'theme:cny',
  'theme:good-friday',
] as const;
export const ACTIVITY_MEMBERS = ['theme:conference', 'theme:retreat', 'theme:outing', 'baptism'] as const;
export const SPECIAL_REPORT_MEMBERS = ['theme:thanks', 'theme:special-offering', 'theme:celebration'] as const;

export const FAMILY_DEFAULT_ORDER = [
  'offering',
  'birthday',
  'announcements_group',
  'holiday_celebrations',
  'activities',
  'special_reports',
  'verse_of_week',
  'department_reports',
] as const;

/** Ids that keep their place and are never reordered by the user. */
export const FIXED_SECTION_IDS: ReadonlySet<string> = new Set([
  'family_time',
  'doxology_benediction',
  'doxology',
  'benediction',
]);

export const SECTION_TREE: readonly CatalogueNode[] = [
  node('cover', 'cover', [1]),
  node('pre_service', 'pre_service', [2]),
  node('scripture', 'scripture', [4, 5, 6]),
  node('worship', 'worship', [8]),
  node('communion', null, [10, 11, 12, 13]),
  node('welcome', null, [14]),
  node('youth_prayer', null, [15]),
  node('testimony_week', null, [16]),
  node('message', null, [17]),
  node(
    'family_time',
    null,
    [18],
    [
      node('offering', 'offering', [19, 20]),
      node('birthday', 'birthday', [24]),
      node(
        'announcements_group',
        null,
        [],
        [
          node('weekly_meetings', 'more', [28, 29, 30]),
          node('staff_meeting', 'more', [31]),
          node('rotation', 'more', [32]),
          node('future_testimony', 'more', [33]),
          node('service_roster', 'more', [34]),
        ],
        true,
      ),
      node('holiday_celebrations', 'holiday', []),
      node('activities', 'activity', []),
      node(
        'special_reports',
        null,
        [],
        SPECIAL_REPORT_MEMBERS.map((id) => node(id, null, [])),
      ),
      node('verse_of_week', 'verse', [35]),
      node('department_reports', null, [36]),
    ],
  ),
  node('doxology_benediction', null, [], [node('doxology', null, [37]), node('benediction', null, [38])], true),
];

function collectSlides(nodes: readonly CatalogueNode[], into: Map<string, readonly number[]>): void {
  for (const n of nodes) {
    if (n.slides.length > 0) into.set(n.id, n.slides);
    if (n.children) collectSlides(n.children, into);
  }
}

/** Section id → template slides it owns; includes the two entries outside the tree. */
export const SLIDE_MAP: ReadonlyMap<string, readonly number[]> = (() => {
  const map = new Map<string, readonly number[]>();
  collectSlides(SECTION_TREE, map);
  map.set('_announcement_pool', [25, 26]);
  map.set('baptism', [27]);
  return map;
})();

/** Template slides that belong to no section and never reach the deck. */
export const UNUSED_SLIDES: readonly number[] = [3, 7, 9, 21, 22, 23];

export const ANNOUNCEMENT_PREFIX = 'announcement:';
export const CUSTOM_PREFIX = 'custom:';

export function isAnnouncementSectionId(id: string): boolean {
  return id.startsWith(ANNOUNCEMENT_PREFIX) && id.length > ANNOUNCEMENT_PREFIX.length;
}

export function announcementSectionId(itemId: string): string {
  return ANNOUNCEMENT_PREFIX + itemId;
}

export function announcementItemId(sectionId: string): string | null {
  return isAnnouncementSectionId(sectionId) ? sectionId.slice(ANNOUNCEMENT_PREFIX.length) : null;
}

export function isCustomSectionId(id: string): boolean {
  return id.startsWith(CUSTOM_PREFIX) && id.slice(CUSTOM_PREFIX.length).trim().length > 0;
}

/** `custom:` + id; a bare id gets the prefix, a prefixed one is trimmed. */
export function customSectionId(id: string): string {
  const bare = id.startsWith(CUSTOM_PREFIX) ? id.slice(CUSTOM_PREFIX.length) : id;
  return CUSTOM_PREFIX + bare.trim();
}

export function customItemId(sectionId: string): string | null {
  return isCustomSectionId(sectionId) ? sectionId.slice(CUSTOM_PREFIX.length).trim() : null;
}

/** Slides of a section: [25] for an announcement, else its slide-map entry or none. */
export function sectionSlides(id: string): readonly number[] {
  if (isAnnouncementSectionId(id)) return [25];
  return SLIDE_MAP.get(id) ?? [];
}

export function hasTemplateSlides(id: string): boolean {
  return (
    isAnnouncementSectionId(id) ||
    isCustomSectionId(id) ||
    id === 'holiday_celebrations' ||
    id === 'activities' ||
    sectionSlides(id).length > 0
  );
}

export function isSortableFamilySection(id: string): boolean {
  if (FIXED_SECTION_IDS.has(id)) return false;
  if (isCustomSectionId(id) || isAnnouncementSectionId(id)) return true;
  return SORTABLE_FIXED.has(id);
}

const SORTABLE_FIXED: ReadonlySet<string> = new Set([
  'offering',
  'birthday',
  ...MEETING_MEMBERS,
  'holiday_celebrations',
  'activities',
  'special_reports',
  ...SPECIAL_REPORT_MEMBERS,
  'verse_of_week',
  'department_reports',
]);

function findNode(nodes: readonly CatalogueNode[], id: string): CatalogueNode | undefined {
  for (const n of nodes) {
    if (n.id === id) return n;
    const inner = n.children && findNode(n.children, id);
    if (inner) return inner;
  }
  return undefined;
}

export function catalogueNode(id: string): CatalogueNode | undefined {
  return findNode(SECTION_TREE, id);
}

/** Editing step of a section id (announcements use the announcement step). */
export function sectionStep(id: string): StepId | null {
  if (isAnnouncementSectionId(id)) return 'announcement_item';
  return catalogueNode(id)?.step ?? null;
}
