// The bulletin deck: the church's template filled with one bulletin, slides multiplied where a
// section needs several, hidden and unused slides removed, uploaded section packages merged,
// the doxology recording embedded and the family time put in the bulletin's order. One opened
// package passes from step to step and is written once.
import {
  effectiveFamilyOrder,
  normaliseCustomSections,
  readBirthdayNames,
  themeCategorySection,
  type BulletinRecord,
} from '../../bulletin/record/index';
import { familyTimeOrder } from '../deckPlan';
import { OpenPackage, type PptxFile, type PptxSource } from '../package';
import { deleteSlides, listSlides, reorderSlides } from '../slides';
import { applyPatches, applySlidePatch, templateSlidePath } from './apply';
import { embedDoxologyMedia } from './doxology';
import { fillAnnouncementSlides, insertCustomSlides, insertThemeSlides, themeItems } from './insertions';
import { slidePatches, type ScriptureBodies, type SlidePatch } from './patches';
import {
  expandScripturePages,
  fetchScripture,
  reapplyScriptureOverrides,
  type FetchScriptureBodies,
} from './scripture';
import { mergeInto, mergeOverSlide, mergeSectionPackages, type SectionPackages } from './sectionPackages';
import { announcementsWithSlides, deletionSet, hiddenSet, type ComposeOptions } from './selection';

/** What the composition asks of the outside world. */
export interface ComposeDeps {
  readonly fetchScriptureBodies: FetchScriptureBodies;
  /** The month's birthday slide; a failure leaves the template's design. */
  readonly fetchBirthdayTemplate: (month: number) => Promise<PptxSource>;
  /** The video linked from the doxology slide when the bulletin names none. */
  readonly defaultDoxologyVideoId: string;
  /** Titles of the church's own theme options, by key. */
  readonly customThemeTitles?: ReadonlyMap<string, string>;
  /** Reference date for a birthday month the record does not name. */
  readonly now?: Date;
}

function scriptureHasPackage(b: BulletinRecord, packages: SectionPackages | undefined): boolean {
  return !!packages?.has('scripture') || !!b.sectionPptxOverrides?.scripture;
}

/** The patches without the passage when an uploaded scripture package replaces those slides. */
function withoutPassage(patches: readonly SlidePatch[]): SlidePatch[] {
  return patches.map((p) => {
    const {
      scriptureChineseBody: _zh,
      scriptureChineseFontPt: _size,
      scriptureSlide6: _en,
      scriptureReferenceOnly: _reference,
      ...rest
    } = p;
    return rest;
  });
}

function reapply(pkg: OpenPackage, patch: SlidePatch | undefined): void {
  const path = patch && templateSlidePath(patch.slideNumber);
  const xml = path && pkg.text(path);
  if (path && xml) pkg.setText(path, applySlidePatch(xml, patch));
}

async function birthdayPackage(
  month: number,
  packages: SectionPackages | undefined,
  deps: ComposeDeps,
): Promise<PptxSource | undefined> {
  const own = packages?.get(`birthday_${month}`) ?? packages?.get('birthday');
  if (own) return own;
  try {
    return await deps.fetchBirthdayTemplate(month);
  } catch {
    return undefined;
  }
}

function orderFamily(pkg: OpenPackage, b: BulletinRecord, announcementIds: readonly string[]): void {
  // A custom section placed in front of the announcements moves with them, as the stepper shows it.
  const beforeAnnouncements = new Set(
    normaliseCustomSections(b.customSlides)
      .filter((c) => c.afterSectionId === 'announcements_group')
      .map((c) => `custom:${c.id}`),
  );
  const familyOrder = effectiveFamilyOrder(
    b.familySectionOrder,
    announcementIds.map((id) => `announcement:${id}`),
  );
  const order = familyTimeOrder(pkg, {
    announcementIdsWithSlides: announcementIds,
    familyOrder,
    announcementCategories: new Map((b.announcements ?? []).map((a) => [a.id, a.category])),
    themeCategorySection,
    customLeadsNext: (id) => beforeAnnouncements.has(id),
  });
  const current = listSlides(pkg).map((s) => s.slidePath);
  if (order && order.some((path, i) => path !== current[i])) reorderSlides(pkg, order);
}

/** Steps 1 and 2: the passage asked for, the patches built and applied to the template. */
async function filledTemplate(
  template: PptxSource,
  b: BulletinRecord,
  packages: SectionPackages | undefined,
  deps: ComposeDeps,
) {
  const hasScripturePackage = scriptureHasPackage(b, packages);
  const bodies = await fetchScripture(b, deps.fetchScriptureBodies);
  const patches = slidePatches(b, { scripture: bodies, now: deps.now });
  const pkg = await OpenPackage.open(template);
  applyPatches(pkg, hasScripturePackage ? withoutPassage(patches) : patches);
  // An uploaded scripture package replaces the passage slides: no pages to make then.
  return { pkg, patches, passage: hasScripturePackage ? null : bodies };
}

/** The passage's further pages are copies of slides 5 and 6; the record's overrides go back on. */
function expandPassage(pkg: OpenPackage, b: BulletinRecord, passage: ScriptureBodies | null): void {
  if (!passage) return;
  expandScripturePages(pkg, passage);
  reapplyScriptureOverrides(pkg, b);
}

export async function composeBulletinDeck(
  template: PptxSource,
  b: BulletinRecord,
  packages: SectionPackages | undefined,
  options: ComposeOptions,
  deps: ComposeDeps,
): Promise<PptxFile> {
  const filled = await filledTemplate(template, b, packages, deps);
  let pkg = filled.pkg;
  const announcements = announcementsWithSlides(b, options);
  const announcementIds = announcements.map((a) => a.id);
  fillAnnouncementSlides(pkg, announcements);

  const hidden = hiddenSet(b);
  const lyrics = packages?.get('worship_lyrics');
  if (lyrics && (options.retainHiddenSections || !hidden.has('worship'))) {
    pkg = await mergeInto(pkg, { slideInFiles: [8], miniPptx: lyrics, appendAfter: true });
  }

  const deletions = deletionSet(b, options, announcements.length);
  if (!deletions.includes(24)) {
    const { month, names } = readBirthdayNames(b.birthdayMonth, b.birthdayNames, b.serviceDate, deps.now);
    const birthday = await birthdayPackage(month, packages, deps);
    if (birthday) pkg = await mergeOverSlide(pkg, 24, birthday);
    reapply(pkg, { slideNumber: 24, birthdayNames: (names[String(month)] ?? '').trim() });
  }

  insertThemeSlides(pkg, themeItems(b, options, deps.customThemeTitles));
  insertCustomSlides(pkg, b, announcementIds, options);
  deleteSlides(pkg, deletions.map(templateSlidePath));

  const merge = await mergeSectionPackages(pkg, b, packages, announcementIds);
  pkg = merge.pkg;
  if (merge.merged) {
    const bySlide = new Map(filled.patches.map((p) => [p.slideNumber, p]));
    if (b.serviceDate?.trim()) reapply(pkg, bySlide.get(1));
    if (b.showPreServiceChairName && b.preServiceChairNames?.trim()) reapply(pkg, bySlide.get(2));
    if (b.verseOfWeek?.trim()) reapply(pkg, bySlide.get(35));
  }

  expandPassage(pkg, b, filled.passage);
  embedDoxologyMedia(pkg, b.doxologyYoutubeVideoId?.trim() || deps.defaultDoxologyVideoId, options.doxologyAudioMp3);
  orderFamily(pkg, b, announcementIds);
  return pkg.toFile(`bulletin-${b.serviceDate}.pptx`);
}

/** The template after the fillers and announcements only: the source of per-section decks. */
export async function buildSectionSourceDeck(
  template: PptxSource,
  b: BulletinRecord,
  deps: ComposeDeps,
): Promise<PptxFile> {
  const { pkg, passage } = await filledTemplate(template, b, undefined, deps);
  expandPassage(pkg, b, passage);
  fillAnnouncementSlides(pkg, announcementsWithSlides(b));
  return pkg.toFile(`bulletin-section-source-${b.serviceDate}.pptx`);
}
