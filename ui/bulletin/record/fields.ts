// The bulletin record as the service sends it and as the workspace holds it in memory.
// Member names are the wire names, used unchanged.

export interface AnnouncementItem {
  id: string;
  sortOrder: number;
  category: string;
  title: string;
  body: string;
}

export interface CustomSection {
  id: string;
  afterSectionId: string;
  title: string;
  body?: string;
}

export interface SectionAttachment {
  blobId: string;
  fileName: string;
  mimeType: string;
  uploadedAt: string;
}

export interface WeeklyMeetingTemplate {
  id: string;
  label: string;
  blobId: string;
}

export interface SlideTextOverride {
  slide: number;
  textIndex: number;
  text: string;
}

export interface BulletinRecord {
  id: string;
  updatedAt?: string;
  status?: string;
  serviceDate: string;
  serviceTime: string;
  showPreServiceChairName: boolean;
  preServiceChairNames: string;
  scriptureBook: string;
  scriptureReference: string;
  birthdayMonth: string;
  birthdayNames: string;
  verseOfWeek: string;
  versePastorEmail: string;
  versePastorInviteSentForDate: string;
  messagePastorEmail: string;
  messagePastorInviteSentForDate: string;
  lastWeekOfferingDate: string;
  offeringTitheAmount: string;
  offeringOtherAmount: string;
  offeringTotalAmount: string;
  baptismText: string;
  staffMeetingYear: string;
  staffMeetingMonth: string;
  staffMeetingDate: string;
  staffMeetingStartTime: string;
  staffMeetingEndTime: string;
  testimonyShareDate: string;
  serviceRosterText: string;
  serviceRosterTodayDate: string;
  serviceRosterNextDate: string;
  serviceRosterChair: string;
  serviceRosterWorship: string;
  serviceRosterUsher: string;
  serviceRosterCleanNames: string;
  rotationStartMonth: string;
  rotationEndMonth: string;
  /** Roster fields corrected by hand: their own value stands, the schedule no longer fills them. */
  rosterCorrections: RosterField[];
  weeklyMeetingVariant: number | null;
  weeklyMeetingTemplates: WeeklyMeetingTemplate[];
  weeklyMeetingTemplateId: string | null;
  hiddenSections: string[];
  skipTestimonyWeek: boolean;
  skipDepartmentReports: boolean;
  familySectionOrder: string[];
  customSlides: CustomSection[];
  sectionPptxOverrides: Record<string, string>;
  sectionAttachments: Record<string, SectionAttachment[]>;
  slideTextOverrides: SlideTextOverride[];
  announcements: AnnouncementItem[];
  holidayCelebration: string;
  holidayCelebrationBlobId: string | null;
  activitySelection: string;
  activityBlobId: string | null;
  doxologyYoutubeVideoId: string;
  servicePlaylistId: string;
  worshipPresentationMode: string;
  worshipLyricsPptxBlobId: string | null;
}

export type FieldName = keyof BulletinRecord;

/** The fields the workspace saves by itself, in the order they are compared and sent. */
export const AUTO_SAVED_FIELDS = [
  'serviceDate',
  'serviceTime',
  'scriptureBook',
  'scriptureReference',
  'showPreServiceChairName',
  'preServiceChairNames',
  'birthdayMonth',
  'birthdayNames',
  'verseOfWeek',
  'lastWeekOfferingDate',
  'offeringTitheAmount',
  'offeringOtherAmount',
  'baptismText',
  'staffMeetingDate',
  'staffMeetingYear',
  'staffMeetingMonth',
  'staffMeetingStartTime',
  'staffMeetingEndTime',
  'testimonyShareDate',
  'serviceRosterText',
  'serviceRosterTodayDate',
  'serviceRosterNextDate',
  'serviceRosterChair',
  'serviceRosterWorship',
  'serviceRosterUsher',
  'serviceRosterCleanNames',
  'rotationStartMonth',
  'rotationEndMonth',
  'rosterCorrections',
  'weeklyMeetingVariant',
  'weeklyMeetingTemplates',
  'weeklyMeetingTemplateId',
  'hiddenSections',
  'sectionPptxOverrides',
  'messagePastorEmail',
  'versePastorEmail',
  'doxologyYoutubeVideoId',
  'holidayCelebration',
  'activitySelection',
] as const satisfies readonly FieldName[];

export type AutoSavedField = (typeof AUTO_SAVED_FIELDS)[number];

export function isAutoSavedField(name: string): name is AutoSavedField {
  return (AUTO_SAVED_FIELDS as readonly string[]).includes(name);
}

/** Sample names of our own congregation that stand in the roster name fields until set. */
export const ROSTER_SAMPLE_NAMES = {
  serviceRosterChair: '林恩典',
  serviceRosterWorship: '陳詩歌',
  serviceRosterUsher: '王招待',
  serviceRosterCleanNames: '李清潔\n張整理',
} as const;

export type RosterNameField = keyof typeof ROSTER_SAMPLE_NAMES;
export const ROSTER_NAME_FIELDS = Object.keys(ROSTER_SAMPLE_NAMES) as RosterNameField[];

/** Plain text defaults, applied on load to a field that is empty or only white space. */
export const TEXT_DEFAULTS = {
  serviceTime: '11:00',
  scriptureBook: '箴言 Proverbs',
  scriptureReference: '15:1-11',
  birthdayNames: '{}',
  baptismText: '7月5日主日',
  staffMeetingStartTime: '12:45 pm',
  staffMeetingEndTime: '2:00 pm',
} as const satisfies Partial<Record<FieldName, string>>;
export const DEFAULT_ROSTER_TODAY = '6/14';
export const DEFAULT_ROSTER_NEXT = '6/21';
export const DEFAULT_ROTATION_START = '7';
export const DEFAULT_ROTATION_END = '9';

/** The nine fields the service rotation fills. */
export const ROSTER_FIELDS = [
  'serviceRosterText',
  'serviceRosterTodayDate',
  'serviceRosterNextDate',
  'serviceRosterChair',
  'serviceRosterWorship',
  'serviceRosterUsher',
  'serviceRosterCleanNames',
  'rotationStartMonth',
  'rotationEndMonth',
] as const satisfies readonly FieldName[];
export type RosterField = (typeof ROSTER_FIELDS)[number];

/**
 * Whether a field can change the composed deck. The preview's fingerprint is built from the
 * composing fields only, so a save that changes nothing on a slide (a new `updatedAt`, an
 * invitation's e-mail) does not compose the deck again. Every field is listed: a new one must
 * be placed here before it compiles.
 */
export const COMPOSING_FIELDS = {
  id: true,
  updatedAt: false,
  status: false,
  serviceDate: true,
  serviceTime: true,
  showPreServiceChairName: true,
  preServiceChairNames: true,
  scriptureBook: true,
  scriptureReference: true,
  birthdayMonth: true,
  birthdayNames: true,
  verseOfWeek: true,
  versePastorEmail: false,
  versePastorInviteSentForDate: false,
  messagePastorEmail: false,
  messagePastorInviteSentForDate: false,
  lastWeekOfferingDate: true,
  offeringTitheAmount: true,
  offeringOtherAmount: true,
  offeringTotalAmount: true,
  baptismText: true,
  staffMeetingYear: true,
  staffMeetingMonth: true,
  staffMeetingDate: true,
  staffMeetingStartTime: true,
  staffMeetingEndTime: true,
  testimonyShareDate: true,
  serviceRosterText: true,
  serviceRosterTodayDate: true,
  serviceRosterNextDate: true,
  serviceRosterChair: true,
  serviceRosterWorship: true,
  serviceRosterUsher: true,
  serviceRosterCleanNames: true,
  rotationStartMonth: true,
  rotationEndMonth: true,
  // Which roster values are corrections changes no slide; the values themselves do.
  rosterCorrections: false,
  weeklyMeetingVariant: true,
  weeklyMeetingTemplates: true,
  weeklyMeetingTemplateId: true,
  hiddenSections: true,
  skipTestimonyWeek: true,
  skipDepartmentReports: true,
  familySectionOrder: true,
  customSlides: true,
  sectionPptxOverrides: true,
  // The message's stored files: only its presentation composes, through the replacement map.
  sectionAttachments: false,
  slideTextOverrides: true,
  announcements: true,
  holidayCelebration: true,
  holidayCelebrationBlobId: true,
  activitySelection: true,
  activityBlobId: true,
  doxologyYoutubeVideoId: true,
  // The worship slides are read from the playlist itself, which announces its own changes.
  servicePlaylistId: false,
  worshipPresentationMode: true,
  worshipLyricsPptxBlobId: true,
} as const satisfies Record<keyof BulletinRecord, boolean>;

export interface FieldSection {
  /** Section the field belongs to (what the workspace marks busy while saving it). */
  readonly section: string | null;
  /** Replacement presentation key dropped when the field changes. */
  readonly dropOverride: string | null;
  /** Template slides whose text overrides are dropped when the field changes. */
  readonly dropSlides: readonly number[];
}

const group = (
  fields: readonly FieldName[],
  section: string | null,
  dropOverride: string | null,
  dropSlides: readonly number[],
): [FieldName, FieldSection][] => fields.map((f) => [f, { section, dropOverride, dropSlides }]);

export const FIELD_SECTIONS: ReadonlyMap<FieldName, FieldSection> = new Map([
  ...group(['serviceDate', 'serviceTime'], 'cover', 'cover', [1]),
  ...group(['showPreServiceChairName', 'preServiceChairNames'], 'pre_service', 'pre_service', [2]),
  ...group(['scriptureBook', 'scriptureReference'], 'scripture', 'scripture', []),
  ...group(['birthdayMonth', 'birthdayNames'], 'birthday', 'birthday', [24]),
  ...group(['verseOfWeek'], 'verse_of_week', 'verse_of_week', [35]),
  ...group(['lastWeekOfferingDate', 'offeringTitheAmount', 'offeringOtherAmount'], 'offering', 'offering', [19, 20]),
  ...group(
    ['staffMeetingYear', 'staffMeetingMonth', 'staffMeetingDate', 'staffMeetingStartTime', 'staffMeetingEndTime'],
    'staff_meeting',
    'staff_meeting',
    [31],
  ),
  ...group(['rotationStartMonth', 'rotationEndMonth'], 'rotation', 'rotation', [32]),
  ...group(['testimonyShareDate'], 'future_testimony', 'future_testimony', [33]),
  ...group(ROSTER_FIELDS.slice(0, 7), 'service_roster', 'service_roster', [34]),
  ...group(['baptismText'], 'activities', null, []),
  ...group(
    ['weeklyMeetingVariant', 'weeklyMeetingTemplates', 'weeklyMeetingTemplateId', 'hiddenSections'],
    'more',
    null,
    [],
  ),
  ...group(['doxologyYoutubeVideoId'], 'doxology', null, []),
  ...group(['holidayCelebration'], 'holiday_celebrations', null, []),
  ...group(['activitySelection'], 'activities', null, []),
  ...group(['messagePastorEmail', 'versePastorEmail', 'sectionPptxOverrides'], null, null, []),
]);

export function fieldSection(name: FieldName): string | null {
  return FIELD_SECTIONS.get(name)?.section ?? null;
}
