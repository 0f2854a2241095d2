// Section packages stored with the service: an edited deck saved, a file uploaded in place of
// the section's slides, the template restored. Service requests come in as `SectionStoreDeps`.
import { hasTemplateSlides, type BulletinRecord, type SectionAttachment } from '../../bulletin/record/index';
import { PptxError } from '../errors';
import { extractSlidesByIndex, isWellFormedPresentation } from '../merge';
import { OpenPackage, PPTX_MIME, pptxFile, toBlob, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { birthdayMonthOf } from './build';
import { chosenOption, sectionFileName } from './label';

export interface UploadMeta {
  readonly fileName: string;
  readonly title: string;
  readonly notes: string;
  readonly reuseExisting: true;
}

export interface SectionStoreDeps {
  /** Stores a file; answers its blob id. */
  readonly upload: (data: Blob, meta: UploadMeta) => Promise<string>;
  /** The bulletin change request; answers the record as the service now has it (or part of it). */
  readonly patch: (bulletinId: string, fields: Partial<BulletinRecord>) => Promise<Partial<BulletinRecord>>;
  /** Makes a blob (or nothing: the option's built-in design) the option's holiday template. */
  readonly assignOptionTemplate: (key: string, blobId: string | null) => Promise<void>;
  /** The option's own blob id in the theme options, when it has one. */
  readonly optionBlobId?: (key: string) => string | null;
  readonly now?: () => Date;
}

/** A file handed in by the user or built here: its bytes and its name. */
export interface NamedPackage {
  readonly name: string;
  readonly data: PptxSource;
}

function blobOf(data: PptxSource): Blob {
  if (data instanceof Blob) return data;
  const bytes = data instanceof Uint8Array || data instanceof ArrayBuffer ? new Uint8Array(data) : data.bytes;
  return toBlob(pptxFile(bytes));
}

const withName = (data: PptxSource, name: string): Blob => new File([blobOf(data)], name, { type: PPTX_MIME });

/** Sends a change and takes the answer, keeping the sent values for fields the answer lacks. */
async function send(b: BulletinRecord, fields: Partial<BulletinRecord>, deps: SectionStoreDeps) {
  const answer = await deps.patch(b.id, fields);
  return { ...b, ...fields, ...answer } as BulletinRecord;
}

/** The option a holiday or activity package belongs to; '' for other sections and for baptism. */
function optionKeyOf(b: BulletinRecord, sectionId: string): string {
  const key = chosenOption(b, sectionId);
  return key === 'baptism' ? '' : key;
}

const isOptionSection = (id: string) => id === 'holiday_celebrations' || id === 'activities';
const optionBlobField = (id: string) => (id === 'holiday_celebrations' ? 'holidayCelebrationBlobId' : 'activityBlobId');

export async function uploadSectionPackage(
  b: BulletinRecord,
  sectionId: string,
  file: NamedPackage,
  label: string,
  deps: SectionStoreDeps,
): Promise<BulletinRecord> {
  if (!hasTemplateSlides(sectionId)) throw new PptxError('section_has_no_slides');
  if (!/\.pptx?$/i.test(file.name.trim()) || !(await isWellFormedPresentation(file.data))) {
    throw new PptxError('invalid_pptx');
  }
  const fileName = sectionFileName(b, label);
  const key = optionKeyOf(b, sectionId);
  if (sectionId === 'holiday_celebrations' && !key) throw new PptxError('holiday_not_selected');
  if (sectionId === 'activities' && !key) throw new PptxError('activity_not_selected');
  const kind = sectionId === 'holiday_celebrations' ? 'holiday' : 'activity';
  const meta: UploadMeta = key
    ? {
        fileName,
        title: `${kind === 'holiday' ? '节日庆祝模板' : '活动模板'} ${label}`,
        notes: `bulletin ${kind} template ${key}`,
        reuseExisting: true,
      }
    : {
        fileName,
        title: `周报分区 ${label} ${b.serviceDate}`,
        notes: `bulletin section pptx ${b.id} ${sectionId}`,
        reuseExisting: true,
      };
  const blobId = await deps.upload(withName(file.data, fileName), meta);
  if (key) {
    await deps.assignOptionTemplate(key, blobId);
    return { ...b, [optionBlobField(sectionId)]: blobId };
  }
  const overrides: Record<string, string> = { ...b.sectionPptxOverrides, [sectionId]: blobId };
  if (sectionId === 'birthday') {
    overrides[`birthday_${birthdayMonthOf(b, deps.now?.())}`] = blobId;
    overrides.birthday = blobId;
  }
  const fields: Partial<BulletinRecord> = { sectionPptxOverrides: overrides };
  if (sectionId === 'message') {
    const entry: SectionAttachment = {
      blobId,
      fileName,
      mimeType: PPTX_MIME,
      uploadedAt: (deps.now?.() ?? new Date()).toISOString(),
    };
    const earlier = (b.sectionAttachments?.message ?? []).filter((a) => a.blobId !== blobId);
    fields.sectionAttachments = { ...b.sectionAttachments, message: [...earlier, entry] };
  }
  const record = await send(b, fields, deps);
  const template = b.weeklyMeetingTemplateId;
  if (sectionId !== 'weekly_meetings' || !template) return record;
  const templates = record.weeklyMeetingTemplates ?? [];
  if (!templates.some((t) => t.id === template)) return record;
  return send(
    record,
    {
      weeklyMeetingTemplates: templates.map((t) => (t.id === template ? { ...t, blobId } : t)),
      weeklyMeetingTemplateId: template,
      sectionPptxOverrides: record.sectionPptxOverrides,
    },
    deps,
  );
}

async function uploadTitlePackage(b: BulletinRecord, data: Uint8Array, label: string, deps: SectionStoreDeps) {
  const fileName = `周报-${b.serviceDate}-${label}-标题页.pptx`;
  const blobId = await deps.upload(withName(data, fileName), {
    fileName,
    title: `周报分区 ${label} 标题页 ${b.serviceDate}`,
    notes: `bulletin section pptx ${b.id} message_title`,
    reuseExisting: true,
  });
  return send(b, { sectionPptxOverrides: { ...b.sectionPptxOverrides, message_title: blobId } }, deps);
}

/** Stores an edited section deck; the message's first slide is kept apart as its title slide. */
export async function saveSectionDeck(
  b: BulletinRecord,
  sectionId: string,
  deck: PptxSource,
  label: string,
  deps: SectionStoreDeps,
): Promise<BulletinRecord> {
  if (sectionId !== 'message')
    return uploadSectionPackage(b, sectionId, { name: 'section.pptx', data: deck }, label, deps);
  const count = listSlides(await OpenPackage.open(deck)).length;
  const withTitle = await uploadTitlePackage(b, await extractSlidesByIndex(deck, [1]), label, deps);
  if (count < 2) return resetSection(withTitle, 'message', deps, { keepMessageTitle: true });
  const rest = await extractSlidesByIndex(
    deck,
    Array.from({ length: count - 1 }, (_, i) => i + 2),
  );
  return uploadSectionPackage(withTitle, 'message', { name: 'append.pptx', data: rest }, label, deps);
}

export async function resetSection(
  b: BulletinRecord,
  sectionId: string,
  deps: SectionStoreDeps,
  options: { keepMessageTitle?: boolean } = {},
): Promise<BulletinRecord> {
  if (isOptionSection(sectionId)) {
    const key = optionKeyOf(b, sectionId);
    if (key) await deps.assignOptionTemplate(key, deps.optionBlobId?.(key) ?? null);
    return { ...b, [optionBlobField(sectionId)]: null };
  }
  const overrides = { ...b.sectionPptxOverrides };
  delete overrides[sectionId];
  if (sectionId === 'message' && !options.keepMessageTitle) delete overrides.message_title;
  if (sectionId === 'birthday') {
    delete overrides[`birthday_${birthdayMonthOf(b, deps.now?.())}`];
    delete overrides.birthday;
  }
  return send(b, { sectionPptxOverrides: overrides }, deps);
}
