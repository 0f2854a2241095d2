// What the preview shows: one section and one slide of it, or a placeholder for a section
// of the list that has no slide this week. The preview walks all slides of the ordered
// sections as one sequence.
import type { DeckPlan } from '../../presentation';
import type { PreviewSection } from './order';

export type PlaceholderHint =
  | 'bulletin.previewHolidayNotSelectedHint'
  | 'bulletin.previewActivityNotSelectedHint'
  | 'bulletin.previewSectionHiddenHint';

export type Shown =
  | { readonly kind: 'slide'; readonly section: string; readonly slide: number; readonly position: number }
  | { readonly kind: 'placeholder'; readonly section: string; readonly hint: PlaceholderHint }
  | { readonly kind: 'empty' };

export interface ShownInput {
  readonly sections: readonly PreviewSection[];
  /** The section chosen in the workspace, unless the preview moved on by itself. */
  readonly selected: string | null;
  readonly currentSlide: number;
  /** Ids of the section list (a section there without slides gets a placeholder). */
  readonly treeIds: ReadonlySet<string>;
}

export function slideSequence(sections: readonly PreviewSection[]): number[] {
  return sections.flatMap((s) => s.slides);
}

function hintFor(section: string): PlaceholderHint {
  if (section === 'holiday_celebrations') return 'bulletin.previewHolidayNotSelectedHint';
  if (section === 'activities') return 'bulletin.previewActivityNotSelectedHint';
  return 'bulletin.previewSectionHiddenHint';
}

export function shownPreview({ sections, selected, currentSlide, treeIds }: ShownInput): Shown {
  let section = selected ? sections.find((s) => s.id === selected) : undefined;
  if (!section && selected && treeIds.has(selected)) {
    return { kind: 'placeholder', section: selected, hint: hintFor(selected) };
  }
  section ??= sections.find((s) => s.slides.includes(currentSlide)) ?? sections[0];
  if (!section) return { kind: 'empty' };
  const slide = section.slides.includes(currentSlide) ? currentSlide : section.slides[0];
  return { kind: 'slide', section: section.id, slide, position: slideSequence(sections).indexOf(slide) + 1 };
}

/** The slide one step before or after in the sequence, with its section; undefined at the ends. */
export function stepSlide(
  sections: readonly PreviewSection[],
  slide: number,
  delta: -1 | 1,
): { slide: number; section: string } | undefined {
  const sequence = slideSequence(sections);
  const at = sequence.indexOf(slide);
  const next = at < 0 ? undefined : sequence[at + delta];
  if (next === undefined) return undefined;
  return { slide: next, section: sections.find((s) => s.slides.includes(next))!.id };
}

/** The section a requested slide belongs to, or undefined when the deck has no such slide. */
export function sectionOfRequested(
  plan: DeckPlan,
  slide: number,
  sectionOf: (slide: number, plan: DeckPlan) => string | undefined,
): string | undefined {
  if (!Number.isInteger(slide) || slide < 1 || slide > plan.totalSlides) return undefined;
  return sectionOf(slide, plan);
}

// Sections whose slides the service or a merge rewrites, so a rebuild visibly changes them.
const SLOW_SECTIONS = new Set([
  'scripture',
  'baptism',
  'more',
  'weekly_meetings',
  'staff_meeting',
  'rotation',
  'future_testimony',
  'service_roster',
]);

/** Whether the shown section is marked as being updated (a save or a slow rebuild). */
export function isSectionUpdating(input: {
  readonly shown: string;
  readonly selected: string;
  readonly busySection: string | null;
  readonly rebuilding: boolean;
  readonly overrides: Readonly<Record<string, string>>;
}): boolean {
  const { shown, selected, busySection, rebuilding, overrides } = input;
  if (busySection !== null && shown === busySection) return true;
  if (!rebuilding || shown !== selected) return false;
  return SLOW_SECTIONS.has(selected) || selected.startsWith('announcement:') || !!overrides[selected];
}
