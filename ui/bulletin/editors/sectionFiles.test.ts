import { describe, expect, it, vi } from 'vitest';
import { normaliseRecordOnLoad } from '../record';
import { recordAfterSend } from './invitationSending';
import { allAttachments, lastPresentation, recordOfAnswer } from './messageAttachments';
import { invitationViewOf, isAttachmentName, isPresentationName, uploadInSequence } from './sectionFiles';

const file = (name: string) => new File(['x'], name);

describe('section file names', () => {
  it.each([
    ['Sermon.PPTX', true, true],
    ['old.ppt', true, true],
    ['handout.pdf', true, false],
    ['photo.JPEG', true, false],
    ['notes.txt', true, false],
    ['setup.exe', false, false],
    ['report.pdf.exe', false, false],
    ['slides.pptx.zip', false, false],
    ['pptx', false, false],
  ])('%s: attachment %s, presentation %s', (name, attachment, presentation) => {
    expect(isAttachmentName(name)).toBe(attachment);
    expect(isPresentationName(name)).toBe(presentation);
  });

  it('refuses the whole choice when one file is not accepted, and previews the last presentation', () => {
    expect(allAttachments([file('a.pdf'), file('b.exe')])).toBe(false);
    expect(allAttachments([file('a.pdf'), file('b.pptx')])).toBe(true);
    expect(lastPresentation([file('a.pptx'), file('b.pdf'), file('c.PPT'), file('d.docx')])?.name).toBe('c.PPT');
    expect(lastPresentation([file('b.pdf')])).toBeNull();
  });
});

describe('uploadInSequence', () => {
  it('sends one file at a time, each step getting the previous answer', async () => {
    const seen: string[] = [];
    let running = 0;
    const result = await uploadInSequence(
      [file('1.pdf'), file('2.pdf'), file('3.pdf')],
      'start',
      async (f, previous) => {
        running += 1;
        expect(running).toBe(1);
        seen.push(`${previous}>${f.name}`);
        await Promise.resolve();
        running -= 1;
        return f.name;
      },
    );
    expect(seen).toEqual(['start>1.pdf', '1.pdf>2.pdf', '2.pdf>3.pdf']);
    expect(result).toBe('3.pdf');
  });

  it('stops at the first failure and rethrows it', async () => {
    const step = vi.fn(async (f: File) => {
      if (f.name === '2.pdf') throw new Error('upload_failed');
      return f.name;
    });
    await expect(uploadInSequence([file('1.pdf'), file('2.pdf'), file('3.pdf')], '', step)).rejects.toThrow(
      'upload_failed',
    );
    expect(step.mock.calls.map(([f]) => f.name)).toEqual(['1.pdf', '2.pdf']);
  });
});

describe('answers', () => {
  it('takes the section members of an attachment answer over its record, else the record', () => {
    const bulletin = { id: 'b', sectionAttachments: { message: [] }, sectionPptxOverrides: { message: 'old' } };
    expect(recordOfAnswer({ bulletin, sectionPptxOverrides: { message: 'new' } }, {})).toMatchObject({
      id: 'b',
      sectionAttachments: { message: [] },
      sectionPptxOverrides: { message: 'new' },
    });
    // Without a record in the answer, the previous step's record carries the members.
    expect(recordOfAnswer({ sectionAttachments: { message: [{ blobId: 'x' }] } }, bulletin)).toMatchObject({
      id: 'b',
      sectionAttachments: { message: [{ blobId: 'x' }] },
    });
  });

  it('repairs an invitation view at the boundary', () => {
    expect(
      invitationViewOf({
        sectionId: 'message',
        attachments: [{ blobId: 'a', fileName: 'a.pdf' }, { fileName: 'no id' }, 3],
        pptxBlobId: 'p',
      }),
    ).toEqual({
      sectionId: 'message',
      serviceDate: '',
      verseOfWeek: '',
      attachments: [{ blobId: 'a', fileName: 'a.pdf' }],
      pptxBlobId: 'p',
      hasPptxOverride: true,
      pptxFileName: '',
      pptxUploadedAt: '',
    });
    expect(invitationViewOf(null).sectionId).toBe('');
  });

  it('records the address and the service date it went out for when a send answers no record', () => {
    const record = normaliseRecordOnLoad({ id: 'b', serviceDate: '2026-06-14' });
    expect(recordAfterSend(record, 'message', 'p@example.org')).toMatchObject({
      messagePastorEmail: 'p@example.org',
      messagePastorInviteSentForDate: '2026-06-14',
      versePastorInviteSentForDate: record.versePastorInviteSentForDate,
    });
  });
});
