// Section packages: presentations uploaded for single sections, merged over (or after) the
// template slides of their section. Which key comes from where, and where each one lands.
import {
  isActivityKey,
  isCustomOptionKey,
  isHolidayKey,
  sectionSlides,
  templateThemeRef,
  validActivityKey,
  validHolidayKey,
  type BulletinRecord,
} from '../../bulletin/record/index';
import { readMarkers } from '../deckPlan';
import { applyMiniPresentations, extractSlidesByIndex, MergeContext, type MergeEntry } from '../merge';
import { OpenPackage, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { writeSectionMarker } from '../slideXml';
import { meetingVariant } from './selection';

/** A loaded section package: key → package bytes. */
export type SectionPackages = ReadonlyMap<string, PptxSource>;

const LYRICS_MODES = new Set(['ppt', 'ppt_youtube']);

/** Key → blob id (or `template:theme:` reference) of every section package the deck uses. */
export function collectSectionPackageIds(b: BulletinRecord): Map<string, string> {
  const ids = new Map<string, string>();
  for (const [key, value] of Object.entries(b.sectionPptxOverrides ?? {})) {
    if (typeof value === 'string' && value.trim()) ids.set(key, value);
  }
  const holiday = validHolidayKey(b.holidayCelebration);
  if (holiday) {
    const ref = b.holidayCelebrationBlobId || templateThemeRef(holiday);
    if (ref) ids.set('holiday_celebrations', ref);
  }
  const activity = validActivityKey(b.activitySelection);
  const themed =
    isHolidayKey(activity) || (isActivityKey(activity) && activity !== 'baptism') || isCustomOptionKey(activity);
  if (activity && themed) {
    const ref = b.activityBlobId || templateThemeRef(activity);
    if (ref) ids.set('activities', ref);
  }
  if (LYRICS_MODES.has(b.worshipPresentationMode) && b.worshipLyricsPptxBlobId) {
    ids.set('worship_lyrics', b.worshipLyricsPptxBlobId);
  }
  return ids;
}

const MARKED_KEYS = (key: string) =>
  key.startsWith('custom:') || key === 'holiday_celebrations' || key === 'activities';
const NOT_MERGED = (key: string) => key === 'birthday' || key.startsWith('birthday_') || key === 'worship_lyrics';

interface PlannedMerge extends MergeEntry {
  readonly key: string;
}

export async function variantSlideOnly(source: PptxSource, position: number): Promise<PptxSource> {
  const count = listSlides(await OpenPackage.open(source)).length;
  return count > 1 ? extractSlidesByIndex(source, [Math.min(position, count - 1) + 1]) : source;
}

/** The merges of step "section packages", in the map's order; keys without a target are left out. */
async function plannedMerges(
  pkg: OpenPackage,
  b: BulletinRecord,
  packages: SectionPackages,
  announcementIds: readonly string[],
  markers: ReadonlyMap<number, string>,
): Promise<PlannedMerge[]> {
  const slides = listSlides(pkg);
  const at25 = slides.findIndex((s) => s.slideInFile === 25);
  const merges: PlannedMerge[] = [];
  for (const [key, miniPptx] of packages) {
    if (NOT_MERGED(key)) continue;
    let numbers: readonly number[] = [];
    let appendAfter = false;
    let mini = miniPptx;
    if (key.startsWith('announcement:')) {
      const position = announcementIds.indexOf(key.slice('announcement:'.length));
      const slide = position >= 0 && at25 >= 0 ? slides[at25 + position] : undefined;
      if (slide) numbers = [slide.slideInFile];
    } else if (key === 'weekly_meetings') {
      const { slide, position } = meetingVariant(b);
      numbers = [slide];
      mini = await variantSlideOnly(miniPptx, position);
    } else if (key === 'message_title') numbers = [17];
    else if (key === 'message') {
      numbers = [17];
      appendAfter = true;
    } else if (MARKED_KEYS(key)) {
      const marked = [...markers].find(([, marker]) => marker === key);
      if (marked) numbers = [marked[0]];
    } else numbers = sectionSlides(key);
    if (numbers.length) merges.push({ key, slideInFiles: numbers, miniPptx: mini, appendAfter });
  }
  return merges;
}

/**
 * Merges the loaded section packages; returns the reopened deck (merging writes a new package)
 * and whether anything was merged. Section markers of custom, holiday and activity slides are
 * written again afterwards.
 */
export async function mergeSectionPackages(
  pkg: OpenPackage,
  b: BulletinRecord,
  packages: SectionPackages | undefined,
  announcementIds: readonly string[],
): Promise<{ pkg: OpenPackage; merged: boolean }> {
  if (!packages?.size) return { pkg, merged: false };
  const markers = new Map([...readMarkers(pkg)].filter(([, marker]) => MARKED_KEYS(marker)));
  const merges = await plannedMerges(pkg, b, packages, announcementIds, markers);
  if (!merges.length) return { pkg, merged: false };
  const merged = OpenPackage.fromBytes(await applyMiniPresentations(pkg.toBytes(), merges), pkg.name);
  restoreMarkers(merged, markers);
  return { pkg: merged, merged: true };
}

export function restoreMarkers(pkg: OpenPackage, markers: ReadonlyMap<number, string>): void {
  for (const [n, marker] of markers) {
    const path = `ppt/slides/slide${n}.xml`;
    const xml = pkg.text(path);
    if (xml !== undefined) pkg.setText(path, writeSectionMarker(xml, marker));
  }
}

/** Merges one package over (or after) template slides of an opened deck. */
export async function mergeInto(pkg: OpenPackage, entry: MergeEntry): Promise<OpenPackage> {
  return OpenPackage.fromBytes(await applyMiniPresentations(pkg.toBytes(), [entry]), pkg.name);
}

/**
 * Replaces one template slide by a package: a one-slide package (a month's birthday slide) is
 * imported into the opened deck directly, saving a write and a read of the whole deck; any
 * other goes through the full merge.
 */
export async function mergeOverSlide(pkg: OpenPackage, slideNumber: number, mini: PptxSource): Promise<OpenPackage> {
  const opened = await OpenPackage.open(mini);
  const slides = listSlides(opened);
  const target = `ppt/slides/slide${slideNumber}.xml`;
  if (slides.length !== 1 || !pkg.has(target)) return mergeInto(pkg, { slideInFiles: [slideNumber], miniPptx: mini });
  new MergeContext(pkg, opened).importSlide(slides[0].slidePath, target);
  return pkg;
}
