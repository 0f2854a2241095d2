// A text that changes whenever the composed deck of a record can change, so the preview is
// rebuilt exactly when needed. The two leading constants change with the composition itself.
import { overrideSignature, type BulletinRecord } from '../../bulletin/record/index';
import { bulletinPatches } from './patches';

const COMPOSITION_VERSION = 'custom-slides-v1';
const FITTING_VERSION = 'zh-fit-safe-2026-09-06a';
const REPLACEMENT_SLIDES = new Set([19, 27, 31, 32, 33, 34]);

const flag = (value: unknown) => (value ? '1' : '0');
const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const list = (value: unknown) => (Array.isArray(value) ? value.join(',') : '');

export function compositionFingerprint(b: BulletinRecord): string {
  const replacements = bulletinPatches(b)
    .filter((p) => REPLACEMENT_SLIDES.has(p.slideNumber))
    .flatMap((p) => (p.replacements ?? []).map((r) => `${p.slideNumber}:${r.textIndex}:${r.text}`))
    .join('\n');
  return [
    COMPOSITION_VERSION,
    FITTING_VERSION,
    text(b.id),
    text(b.updatedAt),
    text(b.serviceDate),
    text(b.serviceTime),
    text(b.scriptureBook),
    text(b.scriptureReference),
    flag(b.showPreServiceChairName),
    text(b.preServiceChairNames),
    text(b.birthdayMonth),
    text(b.birthdayNames),
    text(b.verseOfWeek),
    text(b.weeklyMeetingVariant),
    flag(b.skipTestimonyWeek),
    flag(b.skipDepartmentReports),
    list(b.hiddenSections),
    list(b.familySectionOrder),
    JSON.stringify(b.customSlides ?? []),
    `${text(b.holidayCelebration)}:${text(b.holidayCelebrationBlobId)}`,
    `${text(b.activitySelection)}:${text(b.activityBlobId)}`,
    `${text(b.worshipPresentationMode)}:${text(b.worshipLyricsPptxBlobId)}`,
    overrideSignature(b.sectionPptxOverrides),
    replacements,
    JSON.stringify(b.slideTextOverrides ?? []),
    JSON.stringify((b.announcements ?? []).map((a) => [a.id, a.title, a.body, a.category])),
    list(b.familySectionOrder),
    text(b.offeringTitheAmount),
    text(b.offeringOtherAmount),
    text(b.offeringTotalAmount),
    text(b.baptismText),
    text(b.serviceRosterText),
    text(b.staffMeetingDate),
    text(b.testimonyShareDate),
    // The doxology slide links to this video; without it a new video would leave the old link.
    text(b.doxologyYoutubeVideoId),
  ].join('|');
}
