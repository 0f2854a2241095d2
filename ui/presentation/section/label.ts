// The words a section's own presentation goes by: its label in titles and its file name.
import {
  announcementSectionId,
  customSectionId,
  isAnnouncementSectionId,
  isCustomSectionId,
  validActivityKey,
  validHolidayKey,
  type BulletinRecord,
} from '../../bulletin/record/index';

/** Display names the caller translates: a section's name and a theme option's name. */
export interface SectionNames {
  readonly section: (sectionId: string) => string;
  readonly option: (key: string) => string;
}

/** The option chosen for a holiday or activity section, or '' for none and other sections. */
export function chosenOption(b: BulletinRecord, sectionId: string): string {
  if (sectionId === 'holiday_celebrations') return validHolidayKey(b.holidayCelebration);
  if (sectionId === 'activities') return validActivityKey(b.activitySelection);
  return '';
}

export function sectionDeckLabel(b: BulletinRecord, sectionId: string, names: SectionNames): string {
  if (isAnnouncementSectionId(sectionId)) {
    const title = b.announcements.find((a) => announcementSectionId(a.id) === sectionId)?.title.trim();
    if (title) return title;
  }
  if (isCustomSectionId(sectionId)) {
    const title = b.customSlides.find((c) => customSectionId(c.id) === sectionId)?.title.trim();
    if (title) return title;
  }
  const name = names.section(sectionId);
  const option = chosenOption(b, sectionId);
  return option ? `${name}·${names.option(option)}` : name;
}

export function sectionFileName(b: BulletinRecord, label: string): string {
  return `周报-${b.serviceDate}-${label}.pptx`;
}
