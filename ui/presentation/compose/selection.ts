// Which parts of the template a bulletin keeps: the announcements that get slides, the hidden
// sections, and the template slides deleted from the deck.
import {
  effectiveHiddenSections,
  isThemeCategory,
  sectionSlides,
  SLIDE_MAP,
  UNUSED_SLIDES,
  validActivityKey,
  weeklyMeetingVariant,
  type AnnouncementItem,
  type BulletinRecord,
} from '../../bulletin/record/index';

export interface ComposeOptions {
  /** Keep the slides of hidden sections (the deck plan still knows which are hidden). */
  readonly retainHiddenSections?: boolean;
  /** Make slides for hidden announcements too. */
  readonly includeHiddenAnnouncements?: boolean;
  /** MP3 bytes to embed on the doxology slide. */
  readonly doxologyAudioMp3?: Uint8Array | null;
}

export function hiddenSet(b: BulletinRecord): ReadonlySet<string> {
  return new Set(effectiveHiddenSections(b));
}

/** Ordinary announcements in stored order, without hidden ones unless asked for. */
export function announcementsWithSlides(b: BulletinRecord, options: ComposeOptions = {}): AnnouncementItem[] {
  const hidden = hiddenSet(b);
  return (b.announcements ?? []).filter(
    (a) => !isThemeCategory(a.category) && (options.includeHiddenAnnouncements || !hidden.has(`announcement:${a.id}`)),
  );
}

const MEETING_VARIANTS = [28, 29, 30] as const;

/** The variant slide of the weekly meetings and its position among the three. */
export function meetingVariant(b: BulletinRecord): { slide: number; position: number } {
  const slide = weeklyMeetingVariant(b.weeklyMeetingVariant);
  return { slide, position: MEETING_VARIANTS.indexOf(slide) };
}

/** Template slide numbers the composition deletes (the order is that of the rules). */
export function deletionSet(b: BulletinRecord, options: ComposeOptions, announcementCount: number): number[] {
  const hidden = hiddenSet(b);
  const retain = !!options.retainHiddenSections;
  const set = new Set<number>(UNUSED_SLIDES);
  if (!retain) {
    for (const id of hidden) {
      if (id.startsWith('announcement:') || id === '_announcement_pool' || !SLIDE_MAP.has(id)) continue;
      for (const n of sectionSlides(id)) set.add(n);
    }
  }
  const baptism = validActivityKey(b.activitySelection) === 'baptism' && (retain || !hidden.has('activities'));
  if (!baptism) set.add(27);
  if (announcementCount === 0) set.add(25);
  set.add(26);
  if (retain || !hidden.has('weekly_meetings')) {
    const { slide } = meetingVariant(b);
    for (const n of MEETING_VARIANTS) if (n !== slide) set.add(n);
  }
  return [...set];
}
