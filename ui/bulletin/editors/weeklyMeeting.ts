// The weekly-meeting slide is either one of three built-in layouts or an uploaded template.
// Choosing one rewrites four fields together so the deck builder never sees a template id
// without its replacement presentation, or a stale replacement after switching back.
import { weeklyMeetingVariant, type BulletinRecord, type WeeklyMeetingTemplate } from '../record';

export const TEMPLATE_OPTION_PREFIX = 't:';
const DEFAULT_TEMPLATE_LABEL = '自定义模版';

type MeetingFields = Pick<
  BulletinRecord,
  'weeklyMeetingVariant' | 'weeklyMeetingTemplateId' | 'weeklyMeetingTemplates' | 'sectionPptxOverrides'
>;

export function shownLayout(record: MeetingFields): string {
  return record.weeklyMeetingTemplateId
    ? TEMPLATE_OPTION_PREFIX + record.weeklyMeetingTemplateId
    : String(weeklyMeetingVariant(record.weeklyMeetingVariant));
}

class MeetingLayoutError extends Error {}

/** The fields to write for a selector value; throws invalid_meeting_template for a lost template. */
export function chooseLayout(record: MeetingFields, value: string): MeetingFields {
  const overrides = { ...record.sectionPptxOverrides };
  if (!value.startsWith(TEMPLATE_OPTION_PREFIX)) {
    delete overrides.weekly_meetings;
    return {
      weeklyMeetingVariant: weeklyMeetingVariant(value),
      weeklyMeetingTemplateId: null,
      weeklyMeetingTemplates: record.weeklyMeetingTemplates,
      sectionPptxOverrides: overrides,
    };
  }
  const id = value.slice(TEMPLATE_OPTION_PREFIX.length);
  const template = record.weeklyMeetingTemplates.find((t) => t.id === id);
  if (!template) throw new MeetingLayoutError('invalid_meeting_template');
  return withTemplate(record, template, record.weeklyMeetingTemplates);
}

function withTemplate(
  record: MeetingFields,
  template: WeeklyMeetingTemplate,
  templates: WeeklyMeetingTemplate[],
): MeetingFields {
  return {
    weeklyMeetingVariant: weeklyMeetingVariant(record.weeklyMeetingVariant),
    weeklyMeetingTemplateId: template.id,
    weeklyMeetingTemplates: templates,
    sectionPptxOverrides: { ...record.sectionPptxOverrides, weekly_meetings: template.blobId },
  };
}

/** The fields after a new template was uploaded: added to the list and chosen. */
export function addTemplate(record: MeetingFields, template: WeeklyMeetingTemplate): MeetingFields {
  return withTemplate(record, template, [...record.weeklyMeetingTemplates, template]);
}

const PRESENTATION_NAME = /\.(pptx|ppt)$/i;

export function isPresentationFileName(name: string): boolean {
  return PRESENTATION_NAME.test(name);
}

export function templateLabel(fileName: string): string {
  return fileName.replace(PRESENTATION_NAME, '').trim() || DEFAULT_TEMPLATE_LABEL;
}

/** Name, title and notes under which an uploaded template is stored by the service. */
export function templateUpload(label: string, serviceDate: string, bulletinId: string) {
  return {
    fileName: `周报-${serviceDate}-本週聚会-${label}.pptx`,
    title: `周报本週聚会 ${label} ${serviceDate}`,
    notes: `bulletin weekly meeting template ${bulletinId}`,
  };
}
