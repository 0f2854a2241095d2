// The preview's deck and what the workspace learns from it.
import {
  announcementsWithSlides,
  buildPreviewDeck,
  deckPlanOf,
  firstSlideOfSection,
  hiddenSlidePositions,
  loadCachedPackage,
  worshipSlides,
  type BuildDeps,
  type DeckPlan,
} from '../../presentation';
import { effectiveHiddenSections, themeCategorySection, type BulletinRecord } from '../record';
import type { BuiltDeck } from './builds';

/** What the slideshow start needs to know of the deck. */
export interface DeckMetadata {
  readonly totalSlides: number;
  readonly skipSlides: readonly number[];
  readonly doxologySlide: number | null;
  readonly worshipSlides: readonly number[];
}

export function deckMetadata(plan: DeckPlan, record: BulletinRecord): DeckMetadata {
  return {
    totalSlides: plan.totalSlides,
    skipSlides: hiddenSlidePositions(plan, effectiveHiddenSections(record)),
    doxologySlide: firstSlideOfSection('doxology', plan) ?? null,
    worshipSlides: worshipSlides(plan),
  };
}

/** A deck the preview shows, with the composition fingerprint it was built for. */
export interface ShownDeck {
  readonly fingerprint: string;
  readonly bytes: Uint8Array;
}

export function sameMetadata(a: DeckMetadata | null, b: DeckMetadata | null): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The preview deck (hidden sections and announcements kept) with its plan. */
export async function buildPreview(record: BulletinRecord, deps: BuildDeps): Promise<BuiltDeck> {
  const file = await buildPreviewDeck(record, deps);
  const ids = announcementsWithSlides(record, { retainHiddenSections: true, includeHiddenAnnouncements: true });
  // The shared opening: the slide view reads its slides from the same one.
  return {
    file,
    plan: deckPlanOf(
      await loadCachedPackage(file),
      ids.map((a) => a.id),
    ),
  };
}

/** Announcement sections of theme-category items, by the section they belong to. */
export function themeAnnouncementSections(record: BulletinRecord): Map<string, string[]> {
  const map = new Map<string, string[]>();
  for (const item of record.announcements ?? []) {
    const section = themeCategorySection(item.category);
    if (section) map.set(section, [...(map.get(section) ?? []), `announcement:${item.id}`]);
  }
  return map;
}

export const slidePath = (slideInFile: number) => `ppt/slides/slide${slideInFile}.xml`;

/** The part path of a deck position. */
export function slidePathAt(plan: DeckPlan, position: number): string | undefined {
  const slide = plan.slides.find((s) => s.index === position);
  return slide ? slidePath(slide.slideInFile) : undefined;
}
