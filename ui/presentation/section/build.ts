// The presentation one section is edited as: its stored package when it has a sound one, else
// its slides cut out of the template filled with the bulletin. Stored packages that are broken
// never fail a build: they are passed over with a warning and the template is used.
import {
  announcementSectionId,
  isAnnouncementSectionId,
  isCustomOptionKey,
  isCustomSectionId,
  isHolidayKey,
  isActivityKey,
  readBirthdayNames,
  sectionSlides,
  SLIDE_MAP,
  UNUSED_SLIDES,
  type BulletinRecord,
} from '../../bulletin/record/index';
import type { BuildDeps } from '../compose/build';
import { buildSectionSourceDeck, composeBulletinDeck } from '../compose/compose';
import { variantSlideOnly } from '../compose/sectionPackages';
import { meetingVariant } from '../compose/selection';
import { PptxError } from '../errors';
import { extractSlidesByIndex, isWellFormedPresentation, mergeMiniPresentation } from '../merge';
import { OpenPackage, pptxFile, type PptxFile, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { readSectionMarker } from '../slideXml';
import { chosenOption } from './label';

export type SectionDeckDeps = BuildDeps;

const bytesOf = async (source: PptxSource): Promise<Uint8Array> => (await OpenPackage.open(source)).toBytes();

export function birthdayMonthOf(b: BulletinRecord, now?: Date): number {
  return readBirthdayNames(b.birthdayMonth, b.birthdayNames, b.serviceDate, now).month;
}

/** The blob id of a section's stored package, or '' when it has none. */
export function storedPackageId(b: BulletinRecord, sectionId: string, now?: Date): string {
  const overrides = b.sectionPptxOverrides ?? {};
  if (sectionId === 'holiday_celebrations') return (chosenOption(b, sectionId) && b.holidayCelebrationBlobId) || '';
  if (sectionId === 'activities') return (chosenOption(b, sectionId) && b.activityBlobId) || '';
  if (sectionId === 'birthday') return overrides[`birthday_${birthdayMonthOf(b, now)}`] || overrides.birthday || '';
  return overrides[sectionId] || '';
}

/** A stored file when it can be read and is a sound presentation; else null. */
async function soundBlob(blobId: string, deps: SectionDeckDeps): Promise<PptxSource | null> {
  if (!blobId) return null;
  try {
    const source = await deps.fetchBlob(blobId);
    return (await isWellFormedPresentation(source)) ? source : null;
  } catch {
    return null;
  }
}

/** Whether an option draws its slides from a built-in theme template. */
export function hasThemeTemplate(key: string): boolean {
  return isHolidayKey(key) || (isActivityKey(key) && key !== 'baptism') || isCustomOptionKey(key);
}

async function themedSectionDeck(b: BulletinRecord, sectionId: string, stored: string, deps: SectionDeckDeps) {
  const option = chosenOption(b, sectionId);
  if (sectionId === 'holiday_celebrations' && !option) throw new PptxError('holiday_not_selected');
  if (sectionId === 'activities' && !option) throw new PptxError('activity_not_selected');
  const own = await soundBlob(stored, deps);
  if (own) return bytesOf(own);
  if (option && hasThemeTemplate(option)) {
    try {
      const theme = await deps.fetchThemeTemplate(option);
      if (await isWellFormedPresentation(theme)) return bytesOf(theme);
    } catch {
      // No built-in template for this option: its slide comes from the composed deck below.
    }
  }
  const deck = await composeBulletinDeck(
    await deps.fetchTemplate(),
    b,
    undefined,
    { retainHiddenSections: true },
    deps,
  );
  const pkg = await OpenPackage.open(deck);
  const marked = listSlides(pkg).filter((s) => readSectionMarker(pkg.text(s.slidePath) ?? '') === sectionId);
  const last = marked[marked.length - 1];
  if (!last) throw new PptxError('section_has_no_slides');
  return extractSlidesByIndex(deck, [last.index]);
}

async function birthdayDeck(b: BulletinRecord, stored: string, deps: SectionDeckDeps): Promise<Uint8Array> {
  const own = await soundBlob(stored, deps);
  if (own) return bytesOf(own);
  if (stored) deps.warn?.(`birthday month override ${stored} is malformed, rebuilding from library`);
  return bytesOf(await deps.fetchBirthdayTemplate(birthdayMonthOf(b, deps.now)));
}

/** The bulletin an announcement section is built from: that announcement alone, shown. */
function onlyAnnouncement(b: BulletinRecord, sectionId: string): BulletinRecord {
  return {
    ...b,
    announcements: b.announcements.filter((a) => announcementSectionId(a.id) === sectionId),
    hiddenSections: (b.hiddenSections ?? []).filter((id) => id !== sectionId),
  };
}

const OTHER_SECTIONS_SLIDES: ReadonlySet<number> = new Set(
  [...SLIDE_MAP].filter(([id]) => id !== 'scripture').flatMap(([, slides]) => slides),
);
const ENDS_SCRIPTURE = (n: number) => OTHER_SECTIONS_SLIDES.has(n) || (UNUSED_SLIDES.includes(n) && n > 4);

/** Positions of the section's slides in the section source deck. */
function sourcePositions(pkg: OpenPackage, b: BulletinRecord, sectionId: string): number[] {
  const slides = listSlides(pkg);
  if (sectionId === 'scripture') {
    const start = slides.findIndex((s) => s.slideInFile === 4);
    if (start < 0) return [];
    const run = [slides[start]];
    for (const s of slides.slice(start + 1)) {
      if (ENDS_SCRIPTURE(s.slideInFile)) break;
      run.push(s);
    }
    return run.map((s) => s.index);
  }
  const numbers = new Set(
    sectionId === 'weekly_meetings'
      ? [meetingVariant(b).slide]
      : isAnnouncementSectionId(sectionId)
        ? [25]
        : sectionSlides(sectionId),
  );
  return slides.filter((s) => numbers.has(s.slideInFile)).map((s) => s.index);
}

const slideNumbers = async (source: PptxSource) => listSlides(await OpenPackage.open(source)).map((s) => s.slideInFile);

/** The anchor package, with the override's slides appended after the anchor slides when given. */
export async function anchorWithOverride(
  anchor: PptxSource,
  override: PptxSource | null,
  anchorNumbers: readonly number[],
  fileName: string,
): Promise<PptxFile> {
  if (!override) return pptxFile(await bytesOf(anchor), fileName);
  return pptxFile(await mergeMiniPresentation(anchor, override, anchorNumbers, { appendAfter: true }), fileName);
}

async function messageDeck(b: BulletinRecord, templateDeck: Uint8Array, ignoreStored: boolean, deps: SectionDeckDeps) {
  const overrides = b.sectionPptxOverrides ?? {};
  let override: PptxSource | null = null;
  let anchor: PptxSource = templateDeck;
  if (!ignoreStored && overrides.message) {
    override = await soundBlob(overrides.message, deps);
    if (!override) deps.warn?.(`section pptx override ${overrides.message} is malformed, using template only`);
  }
  if (!ignoreStored && overrides.message_title) {
    const title = await soundBlob(overrides.message_title, deps);
    if (title && (await slideNumbers(title)).length) anchor = title;
    else deps.warn?.(`message title override ${overrides.message_title} is malformed, using template`);
  }
  return anchorWithOverride(anchor, override, await slideNumbers(anchor), 'message.pptx');
}

async function templateSectionDeck(
  b: BulletinRecord,
  sectionId: string,
  stored: string,
  ignoreStored: boolean,
  deps: SectionDeckDeps,
): Promise<Uint8Array> {
  const record = isAnnouncementSectionId(sectionId) ? onlyAnnouncement(b, sectionId) : b;
  const source = await buildSectionSourceDeck(await deps.fetchTemplate(), record, deps);
  const positions = sourcePositions(await OpenPackage.open(source), record, sectionId);
  if (!positions.length) throw new PptxError('section_has_no_slides');
  const templateDeck = await extractSlidesByIndex(source, positions);
  if (sectionId === 'message') return (await messageDeck(b, templateDeck, ignoreStored, deps)).bytes;
  if (!stored) return templateDeck;
  const own = await soundBlob(stored, deps);
  if (!own) {
    deps.warn?.(`section pptx override ${stored} is malformed, rebuilding from draft`);
    return templateDeck;
  }
  if (sectionId === 'weekly_meetings') return bytesOf(await variantSlideOnly(own, meetingVariant(b).position));
  return bytesOf(own);
}

/**
 * The presentation of one section. With `ignoreStored` (set right after a reset) stored
 * packages are passed over, so the template shows even before the record has caught up.
 */
export async function buildSectionDeck(
  b: BulletinRecord,
  sectionId: string,
  fileName: string,
  deps: SectionDeckDeps,
  options: { ignoreStored?: boolean } = {},
): Promise<PptxFile> {
  const ignoreStored = !!options.ignoreStored;
  const stored = ignoreStored ? '' : storedPackageId(b, sectionId, deps.now);
  let bytes: Uint8Array;
  if (isCustomSectionId(sectionId) || sectionId === 'holiday_celebrations' || sectionId === 'activities') {
    bytes = await themedSectionDeck(b, sectionId, stored, deps);
  } else if (sectionId === 'birthday') {
    bytes = await birthdayDeck(b, stored, deps);
  } else {
    bytes = await templateSectionDeck(b, sectionId, stored, ignoreStored, deps);
  }
  return pptxFile(bytes, fileName);
}
