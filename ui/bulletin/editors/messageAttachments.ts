// The message section's attachment writes: the record an answer stands for, and several files
// uploaded one after another, each building on the previous answer.
import type { BulletinRecord } from '../record';
import {
  deleteSectionAttachment,
  isAttachmentName,
  uploadInSequence,
  uploadSectionAttachment,
  type AttachmentAnswer,
} from './sectionFiles';

/** The record an attachment answer stands for: its two section members win over the record's. */
export function recordOfAnswer(answer: AttachmentAnswer, fallback: unknown): unknown {
  const bulletin =
    answer.bulletin && typeof answer.bulletin === 'object' ? (answer.bulletin as Record<string, unknown>) : null;
  const base = bulletin ?? (fallback as Record<string, unknown>);
  return {
    ...base,
    sectionAttachments: answer.sectionAttachments ?? base.sectionAttachments,
    sectionPptxOverrides: answer.sectionPptxOverrides ?? base.sectionPptxOverrides,
  };
}

export function allAttachments(files: readonly File[]): boolean {
  return files.every((f) => isAttachmentName(f.name));
}

/** The last chosen presentation, read at once for the side preview. */
export function lastPresentation(files: readonly File[]): File | null {
  return [...files].reverse().find((f) => /\.pptx?$/i.test(f.name)) ?? null;
}

/** Uploads `files` in order; resolves with the raw record of the last answer. */
export function uploadMessageFiles(record: BulletinRecord, files: readonly File[]): Promise<unknown> {
  return uploadInSequence<unknown>(files, record, async (file, previous) =>
    recordOfAnswer(await uploadSectionAttachment(record.id, 'message', file), previous),
  );
}

export async function deleteMessageFile(record: BulletinRecord, blobId: string): Promise<unknown> {
  return recordOfAnswer(await deleteSectionAttachment(record.id, 'message', blobId), record);
}
