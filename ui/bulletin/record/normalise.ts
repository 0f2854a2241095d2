// Every record that arrives — from the service, a live update or an invitation reply — passes
// through here before it enters the workspace, so the rest of the application can rely on
// each field's type and on the defaults being filled.
import {
  type AnnouncementItem,
  type BulletinRecord,
  type CustomSection,
  DEFAULT_ROSTER_NEXT,
  DEFAULT_ROSTER_TODAY,
  DEFAULT_ROTATION_END,
  DEFAULT_ROTATION_START,
  ROSTER_FIELDS,
  ROSTER_NAME_FIELDS,
  ROSTER_SAMPLE_NAMES,
  type RosterField,
  type SectionAttachment,
  type SlideTextOverride,
  TEXT_DEFAULTS,
  type WeeklyMeetingTemplate,
} from './fields';
import { effectiveHiddenSections } from './hidden';
import { newId } from './ids';
import type { RecordStores, RosterValues } from './stores';
import { applyRoster, dropRosterOverrides } from './rosterApply';
import { withThemeBlobs } from './themeBlobs';
import {
  monthDay,
  normaliseTestimonyDate,
  offeringTotal,
  readBirthdayNames,
  weeklyMeetingVariant,
  writeBirthdayNames,
} from './values';
import { fillWeekDefaults, quarterOf } from './weekValues';

type Raw = Record<string, unknown>;

const text = (value: unknown): string =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
const blank = (value: string): boolean => value.trim() === '';
const isObject = (value: unknown): value is Raw => !!value && typeof value === 'object' && !Array.isArray(value);
const textOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export const MAX_CUSTOM_SECTIONS = 80;
const MAX_CUSTOM_ID = 80;
const MAX_ANCHOR_ID = 200;
const MAX_CUSTOM_TITLE = 80;
const MAX_CUSTOM_BODY = 2000;

/** Custom sections within their limits; invalid ones and those past the 80th are dropped. */
export function normaliseCustomSections(value: unknown): CustomSection[] {
  const result: CustomSection[] = [];
  for (const entry of Array.isArray(value) ? value : []) {
    if (result.length >= MAX_CUSTOM_SECTIONS) break;
    if (!isObject(entry)) continue;
    const id = text(entry.id).trim();
    const afterSectionId = text(entry.afterSectionId).trim();
    if (!id || id.length > MAX_CUSTOM_ID || !afterSectionId || afterSectionId.length > MAX_ANCHOR_ID) continue;
    if (result.some((c) => c.id === id)) continue;
    const section: CustomSection = {
      id,
      afterSectionId,
      title: [...text(entry.title).trim()].slice(0, MAX_CUSTOM_TITLE).join(''),
    };
    const body = [...text(entry.body).replace(/\r\n?/g, '\n').trimEnd()].slice(0, MAX_CUSTOM_BODY).join('');
    if (body) section.body = body;
    result.push(section);
  }
  return result;
}

export function normaliseAnnouncements(value: unknown): AnnouncementItem[] {
  const items = (Array.isArray(value) ? value : []).filter(isObject).map((entry, index) => ({
    id: text(entry.id).trim() || newId(),
    sortOrder: typeof entry.sortOrder === 'number' && Number.isFinite(entry.sortOrder) ? entry.sortOrder : index,
    category: text(entry.category).trim() || 'general',
    title: text(entry.title),
    body: text(entry.body),
  }));
  return items.sort((a, b) => a.sortOrder - b.sortOrder).map((item, index) => ({ ...item, sortOrder: index }));
}

/** Shown in place of an empty announcement list so the staff see what an item looks like. */
export const SAMPLE_ANNOUNCEMENTS: readonly AnnouncementItem[] = [
  {
    id: 'template-ann-0',
    sortOrder: 0,
    category: 'thanks',
    title: '特別感謝',
    body: '感謝林弟兄與林姊妹這週為主日愛宴預備餐點，也感謝所有參與佈置的弟兄姊妹。',
  },
  {
    id: 'template-ann-1',
    sortOrder: 1,
    category: 'celebration',
    title: '家有喜事',
    body: '恭喜陳弟兄與陳姊妹喜獲麟兒，願主賜福他們全家。',
  },
];

export function hasAnnouncementContent(items: readonly AnnouncementItem[]): boolean {
  return items.some((item) => !blank(item.title) || !blank(item.body));
}

function array<T>(value: unknown, keep: (entry: Raw) => T | null): T[] {
  const out: T[] = [];
  for (const entry of Array.isArray(value) ? value : []) {
    const item = isObject(entry) ? keep(entry) : null;
    if (item) out.push(item);
  }
  return out;
}

function stringMap(value: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (isObject(value)) for (const [k, v] of Object.entries(value)) if (typeof v === 'string') out[k] = v;
  return out;
}

function attachments(value: unknown): Record<string, SectionAttachment[]> {
  const out: Record<string, SectionAttachment[]> = {};
  if (!isObject(value)) return out;
  for (const [section, list] of Object.entries(value)) {
    const byBlob = new Map<string, SectionAttachment>();
    for (const a of array(list, (e) =>
      text(e.blobId)
        ? {
            blobId: text(e.blobId),
            fileName: text(e.fileName),
            mimeType: text(e.mimeType),
            uploadedAt: text(e.uploadedAt),
          }
        : null,
    )) {
      // A later upload of the same file replaces the earlier entry and moves to the end.
      byBlob.delete(a.blobId);
      byBlob.set(a.blobId, a);
    }
    out[section] = [...byBlob.values()];
  }
  return out;
}

function textOverrides(value: unknown): SlideTextOverride[] {
  const byPair = new Map<string, SlideTextOverride>();
  for (const o of array(value, (e) =>
    Number.isInteger(e.slide) && Number.isInteger(e.textIndex)
      ? { slide: e.slide as number, textIndex: e.textIndex as number, text: text(e.text) }
      : null,
  )) {
    byPair.delete(`${o.slide}:${o.textIndex}`);
    byPair.set(`${o.slide}:${o.textIndex}`, o);
  }
  return [...byPair.values()];
}

function meetingTemplates(value: unknown): WeeklyMeetingTemplate[] {
  return array(value, (e) =>
    text(e.id) && text(e.blobId)
      ? { id: text(e.id), label: text(e.label).trim() || '自定义模版', blobId: text(e.blobId) }
      : null,
  );
}

/** Types and containers repaired; no defaults yet (those depend on the date and the roster). */
export function restoreRecordShape(raw: unknown): BulletinRecord {
  const r: Raw = isObject(raw) ? raw : {};
  const variant = r.weeklyMeetingVariant;
  return {
    id: text(r.id),
    ...(typeof r.updatedAt === 'string' ? { updatedAt: r.updatedAt } : {}),
    ...(typeof r.status === 'string' ? { status: r.status } : {}),
    serviceDate: text(r.serviceDate).trim(),
    serviceTime: text(r.serviceTime),
    showPreServiceChairName: r.showPreServiceChairName === true,
    preServiceChairNames: text(r.preServiceChairNames),
    scriptureBook: text(r.scriptureBook),
    scriptureReference: text(r.scriptureReference),
    birthdayMonth: text(r.birthdayMonth),
    birthdayNames: isObject(r.birthdayNames) ? JSON.stringify(r.birthdayNames) : text(r.birthdayNames),
    verseOfWeek: text(r.verseOfWeek),
    versePastorEmail: text(r.versePastorEmail),
    versePastorInviteSentForDate: text(r.versePastorInviteSentForDate),
    messagePastorEmail: text(r.messagePastorEmail),
    messagePastorInviteSentForDate: text(r.messagePastorInviteSentForDate),
    lastWeekOfferingDate: text(r.lastWeekOfferingDate),
    offeringTitheAmount: text(r.offeringTitheAmount),
    offeringOtherAmount: text(r.offeringOtherAmount),
    offeringTotalAmount: text(r.offeringTotalAmount),
    baptismText: text(r.baptismText),
    staffMeetingYear: text(r.staffMeetingYear),
    staffMeetingMonth: text(r.staffMeetingMonth),
    staffMeetingDate: text(r.staffMeetingDate),
    staffMeetingStartTime: text(r.staffMeetingStartTime),
    staffMeetingEndTime: text(r.staffMeetingEndTime),
    testimonyShareDate: text(r.testimonyShareDate),
    serviceRosterText: text(r.serviceRosterText),
    serviceRosterTodayDate: text(r.serviceRosterTodayDate),
    serviceRosterNextDate: text(r.serviceRosterNextDate),
    serviceRosterChair: text(r.serviceRosterChair),
    serviceRosterWorship: text(r.serviceRosterWorship),
    serviceRosterUsher: text(r.serviceRosterUsher),
    serviceRosterCleanNames: text(r.serviceRosterCleanNames),
    rotationStartMonth: text(r.rotationStartMonth),
    rotationEndMonth: text(r.rotationEndMonth),
    weeklyMeetingVariant:
      variant === null || variant === undefined || variant === '' ? null : weeklyMeetingVariant(variant),
    weeklyMeetingTemplates: meetingTemplates(r.weeklyMeetingTemplates),
    weeklyMeetingTemplateId: textOrNull(r.weeklyMeetingTemplateId),
    hiddenSections: effectiveHiddenSections(r),
    rosterCorrections: (ROSTER_FIELDS as readonly string[]).filter(
      (field) => Array.isArray(r.rosterCorrections) && r.rosterCorrections.includes(field),
    ) as RosterField[],
    skipTestimonyWeek: false,
    skipDepartmentReports: false,
    familySectionOrder: (Array.isArray(r.familySectionOrder) ? r.familySectionOrder : []).filter(
      (id): id is string => typeof id === 'string',
    ),
    customSlides: normaliseCustomSections(r.customSlides),
    sectionPptxOverrides: stringMap(r.sectionPptxOverrides),
    sectionAttachments: attachments(r.sectionAttachments),
    slideTextOverrides: textOverrides(r.slideTextOverrides),
    announcements: normaliseAnnouncements(r.announcements),
    holidayCelebration: text(r.holidayCelebration),
    holidayCelebrationBlobId: textOrNull(r.holidayCelebrationBlobId),
    activitySelection: text(r.activitySelection),
    activityBlobId: textOrNull(r.activityBlobId),
    doxologyYoutubeVideoId: text(r.doxologyYoutubeVideoId),
    servicePlaylistId: text(r.servicePlaylistId),
    worshipPresentationMode: text(r.worshipPresentationMode),
    worshipLyricsPptxBlobId: textOrNull(r.worshipLyricsPptxBlobId),
  };
}

function withHiddenFlags(record: BulletinRecord): BulletinRecord {
  record.skipTestimonyWeek = record.hiddenSections.includes('testimony_week');
  record.skipDepartmentReports = record.hiddenSections.includes('department_reports');
  return record;
}

function rosterValue(values: RosterValues | null, field: RosterField): string {
  return values?.[field]?.trim() ?? '';
}

function fillRosterDefaults(record: BulletinRecord, stores: RecordStores): void {
  const values = stores.roster && record.serviceDate ? stores.roster.valuesFor(record.serviceDate) : null;
  const fallback = (field: RosterField, ...options: (string | null | undefined)[]): void => {
    if (!blank(record[field])) return;
    record[field] = options.find((v): v is string => typeof v === 'string' && v !== '') ?? '';
  };
  if (blank(record.serviceRosterTodayDate)) {
    // A rotation that holds the week decides today's date, even when it leaves it empty.
    record.serviceRosterTodayDate = values
      ? (values.serviceRosterTodayDate ?? '')
      : (monthDay(record.serviceDate) ?? DEFAULT_ROSTER_TODAY);
  }
  fallback(
    'serviceRosterNextDate',
    rosterValue(values, 'serviceRosterNextDate'),
    monthDay(record.serviceDate, 7),
    DEFAULT_ROSTER_NEXT,
  );
  const [from, to] = quarterOf(record.serviceDate)?.map(String) ?? [];
  fallback('rotationStartMonth', rosterValue(values, 'rotationStartMonth'), from, DEFAULT_ROTATION_START);
  fallback('rotationEndMonth', rosterValue(values, 'rotationEndMonth'), to, DEFAULT_ROTATION_END);
  fallback('serviceRosterText', rosterValue(values, 'serviceRosterText'));

  for (const field of ROSTER_NAME_FIELDS) {
    const sample = ROSTER_SAMPLE_NAMES[field];
    const own = record[field].trim();
    if (!stores.roster) {
      if (!own) record[field] = sample;
      continue;
    }
    const roster = rosterValue(values, field);
    if (!roster) record[field] = own === sample ? '' : record[field];
    else if (!own || own === sample) record[field] = roster;
    else if (own !== roster) record[field] = stores.roster.preferName?.(own, roster) ?? record[field];
  }
}

/**
 * Fills the defaults of a record whose shape is already sound: the plain texts, the birthday
 * month and names, the offering total, the testimony date and the roster fields; and shows the
 * sample announcements in place of an empty list.
 */
export function applyRecordDefaults(
  record: BulletinRecord,
  stores: RecordStores = {},
  now = new Date(),
): BulletinRecord {
  const r = { ...record };
  for (const [field, value] of Object.entries(TEXT_DEFAULTS) as [keyof typeof TEXT_DEFAULTS, string][]) {
    if (blank(r[field])) r[field] = value;
  }
  fillWeekDefaults(r);
  const birthdays = readBirthdayNames(r.birthdayMonth, r.birthdayNames, r.serviceDate, now);
  r.birthdayMonth = String(birthdays.month);
  r.birthdayNames = writeBirthdayNames(birthdays.names);
  if (blank(r.offeringTotalAmount)) r.offeringTotalAmount = offeringTotal(r.offeringTitheAmount, r.offeringOtherAmount);
  r.testimonyShareDate = normaliseTestimonyDate(r.testimonyShareDate);
  fillRosterDefaults(r, stores);
  if (stores.themeTemplates) Object.assign(r, withThemeBlobs(r, stores.themeTemplates));
  if (!hasAnnouncementContent(r.announcements)) r.announcements = SAMPLE_ANNOUNCEMENTS.map((a) => ({ ...a }));
  return r;
}

/** The whole repair applied to every record that arrives. */
export function normaliseRecordOnLoad(raw: unknown, stores: RecordStores = {}, now = new Date()): BulletinRecord {
  const record = withHiddenFlags(restoreRecordShape(raw));
  if (stores.roster && record.serviceDate && applyRoster(record, stores.roster.valuesFor(record.serviceDate))) {
    dropRosterOverrides(record);
  }
  return applyRecordDefaults(record, stores, now);
}
