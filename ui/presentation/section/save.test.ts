import { describe, expect, it } from 'vitest';
import { textDeck } from '../fixtures/handmade';
import { OpenPackage, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { testBulletin } from '../testing/composition';
import type { BulletinRecord } from '../../bulletin/record/index';
import { resetSection, saveSectionDeck, uploadSectionPackage, type SectionStoreDeps, type UploadMeta } from './save';

interface Upload {
  readonly meta: UploadMeta;
  readonly slides: number;
  readonly name: string;
}

/** Requests answered in memory: blob ids "blob-1", "blob-2", … and the record as sent. */
function fakeService() {
  const uploads: Upload[] = [];
  const patches: Partial<BulletinRecord>[] = [];
  const assigned: [string, string | null][] = [];
  const deps: SectionStoreDeps = {
    upload: async (data, meta) => {
      const slides = listSlides(await OpenPackage.open(data)).length;
      uploads.push({ meta, slides, name: (data as File).name });
      return `blob-${uploads.length}`;
    },
    patch: async (_id, fields) => (patches.push(fields), { ...fields, updatedAt: 'later' }),
    assignOptionTemplate: async (key, blobId) => void assigned.push([key, blobId]),
    optionBlobId: (key) => (key === 'easter' ? 'own-easter' : null),
    now: () => new Date('2026-06-10T08:00:00Z'),
  };
  return { deps, uploads, patches, assigned };
}

const named = (name: string, data: PptxSource = textDeck(1)) => ({ name, data });

describe('saving a section deck', () => {
  it.each<[string, number, Record<string, string>, number[]]>([
    ['one slide: only the title package, the message key removed', 1, { message_title: 'blob-1' }, [1]],
    [
      'three slides: the first as title, the other two as the message',
      3,
      { message_title: 'blob-1', message: 'blob-2' },
      [1, 2],
    ],
  ])('message, %s', async (_name, count, overrides, uploaded) => {
    const service = fakeService();
    const b = testBulletin({ sectionPptxOverrides: { message: 'old', message_title: 'old-title', offering: 'o' } });
    const record = await saveSectionDeck(b, 'message', textDeck(count), 'Sermon', service.deps);
    expect(record.sectionPptxOverrides).toEqual({ offering: 'o', ...overrides });
    expect(service.uploads.map((u) => u.slides)).toEqual(uploaded);
    expect(service.uploads[0].meta).toEqual({
      fileName: '周报-2026-06-14-Sermon-标题页.pptx',
      title: '周报分区 Sermon 标题页 2026-06-14',
      notes: 'bulletin section pptx b1 message_title',
      reuseExisting: true,
    });
    expect(record.updatedAt).toBe('later');
  });

  it('another section: uploaded under the section file name and kept under its key', async () => {
    const service = fakeService();
    const record = await saveSectionDeck(testBulletin(), 'offering', textDeck(2), 'Offering', service.deps);
    expect(record.sectionPptxOverrides).toEqual({ offering: 'blob-1' });
    expect(service.uploads[0]).toEqual({
      slides: 2,
      name: '周报-2026-06-14-Offering.pptx',
      meta: {
        fileName: '周报-2026-06-14-Offering.pptx',
        title: '周报分区 Offering 2026-06-14',
        notes: 'bulletin section pptx b1 offering',
        reuseExisting: true,
      },
    });
  });
});

describe('uploading a section package', () => {
  it.each([
    ['a keynote file', named('sermon.key'), 'invalid_pptx'],
    ['a broken presentation', named('sermon.pptx', new Uint8Array([1, 2, 3])), 'invalid_pptx'],
  ])('%s is refused before anything is sent', async (_name, file, code) => {
    const service = fakeService();
    await expect(uploadSectionPackage(testBulletin(), 'offering', file, 'O', service.deps)).rejects.toThrow(code);
    expect(service.uploads).toEqual([]);
    expect(service.patches).toEqual([]);
  });

  it('a section without slides is refused', async () => {
    const service = fakeService();
    await expect(
      uploadSectionPackage(testBulletin(), 'family_time_x', named('a.PPTX'), 'x', service.deps),
    ).rejects.toThrow('section_has_no_slides');
  });

  it('birthday: the section key, the month key and birthday all get the blob; reset removes all three', async () => {
    const service = fakeService();
    const b = testBulletin({ birthdayMonth: '7', sectionPptxOverrides: { offering: 'o' } });
    const uploaded = await uploadSectionPackage(b, 'birthday', named('b.PPT'), 'Birthdays', service.deps);
    expect(uploaded.sectionPptxOverrides).toEqual({ offering: 'o', birthday: 'blob-1', birthday_7: 'blob-1' });
    const reset = await resetSection(uploaded, 'birthday', service.deps);
    expect(reset.sectionPptxOverrides).toEqual({ offering: 'o' });
  });

  it('message: the file also joins the message attachments, replacing one with the same blob', async () => {
    const service = fakeService();
    const earlier = { blobId: 'blob-1', fileName: 'old.pptx', mimeType: 'x', uploadedAt: '2026-01-01T00:00:00.000Z' };
    const other = { ...earlier, blobId: 'keep' };
    const b = testBulletin({ sectionAttachments: { message: [earlier, other] } });
    const record = await uploadSectionPackage(b, 'message', named('talk.pptx'), 'Sermon', service.deps);
    expect(record.sectionPptxOverrides).toEqual({ message: 'blob-1' });
    expect(record.sectionAttachments.message).toEqual([
      other,
      {
        blobId: 'blob-1',
        fileName: '周报-2026-06-14-Sermon.pptx',
        mimeType: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
        uploadedAt: '2026-06-10T08:00:00.000Z',
      },
    ]);
  });

  it('holiday and activity packages become the option template; the record is not sent', async () => {
    const service = fakeService();
    const holiday = await uploadSectionPackage(
      testBulletin({ holidayCelebration: 'easter' }),
      'holiday_celebrations',
      named('e.pptx'),
      'Holiday·Easter',
      service.deps,
    );
    expect(holiday.holidayCelebrationBlobId).toBe('blob-1');
    expect(service.uploads[0].meta).toMatchObject({
      title: '节日庆祝模板 Holiday·Easter',
      notes: 'bulletin holiday template easter',
    });
    expect(service.assigned).toEqual([['easter', 'blob-1']]);
    expect(service.patches).toEqual([]);
    const reset = await resetSection(holiday, 'holiday_celebrations', service.deps);
    expect(reset.holidayCelebrationBlobId).toBeNull();
    expect(service.assigned[1]).toEqual(['easter', 'own-easter']);
    await expect(
      uploadSectionPackage(
        testBulletin({ activitySelection: 'baptism' }),
        'activities',
        named('a.pptx'),
        'A',
        service.deps,
      ),
    ).rejects.toThrow('activity_not_selected');
  });

  it('weekly meetings: the chosen meeting template takes the new blob too', async () => {
    const service = fakeService();
    const b = testBulletin({
      weeklyMeetingTemplates: [
        { id: 't1', label: 'A', blobId: 'x' },
        { id: 't2', label: 'B', blobId: 'y' },
      ],
      weeklyMeetingTemplateId: 't2',
    });
    const record = await uploadSectionPackage(b, 'weekly_meetings', named('m.pptx'), 'Meetings', service.deps);
    expect(record.weeklyMeetingTemplates.map((t) => t.blobId)).toEqual(['x', 'blob-1']);
    expect(service.patches[1]).toMatchObject({
      weeklyMeetingTemplateId: 't2',
      sectionPptxOverrides: { weekly_meetings: 'blob-1' },
    });
  });
});

describe('resetting a section', () => {
  it.each<[string, { keepMessageTitle?: boolean }, Record<string, string>]>([
    ['message', {}, { offering: 'o' }],
    ['message', { keepMessageTitle: true }, { offering: 'o', message_title: 't' }],
    ['offering', {}, { message: 'm', message_title: 't' }],
  ])('%s %o', async (sectionId, options, left) => {
    const service = fakeService();
    const b = testBulletin({ sectionPptxOverrides: { offering: 'o', message: 'm', message_title: 't' } });
    const record = await resetSection(b, sectionId, service.deps, options);
    expect(record.sectionPptxOverrides).toEqual(left);
    expect(service.patches).toEqual([{ sectionPptxOverrides: left }]);
  });
});
