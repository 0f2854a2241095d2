// The files a bulletin section takes and the requests that carry them: the staff's section
// attachments, the invitations the staff send, and the invitee's requests, which act by the
// token in their path alone.
import { apiBaseUrl, backendRequest, guestRequest, readJson } from '../../api';

export const ATTACHMENT_EXTENSIONS = [
  'pptx',
  'ppt',
  'doc',
  'docx',
  'pdf',
  'txt',
  'jpg',
  'jpeg',
  'png',
  'gif',
  'webp',
  'bmp',
] as const;

const ATTACHMENT_TYPES = [
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  'application/vnd.ms-powerpoint',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/msword',
  'application/pdf',
  'text/plain',
  'image/jpeg',
  'image/png',
  'image/gif',
  'image/webp',
  'image/bmp',
];

/** The file picker's `accept`: the extensions and their media types. */
export const ATTACHMENT_ACCEPT = [...ATTACHMENT_EXTENSIONS.map((e) => `.${e}`), ...ATTACHMENT_TYPES].join(',');
export const PRESENTATION_ACCEPT = '.pptx,.ppt';

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isAttachmentName(name: string): boolean {
  return (ATTACHMENT_EXTENSIONS as readonly string[]).includes(extensionOf(name));
}

export function isPresentationName(name: string): boolean {
  return /\.pptx?$/i.test(name);
}

/**
 * Sends the files one after another, each step getting the previous answer; the first failure
 * stops the rest (those already sent stay sent) and is rethrown.
 */
export async function uploadInSequence<T>(
  files: readonly File[],
  start: T,
  step: (file: File, previous: T) => Promise<T>,
): Promise<T> {
  let current = start;
  for (const file of files) current = await step(file, current);
  return current;
}

function fileForm(file: File): FormData {
  const form = new FormData();
  form.append('file', file, file.name);
  return form;
}

const enc = encodeURIComponent;

// ---- staff ----

export interface InviteReply {
  email?: string;
  inviteUrl?: string;
  bulletin?: unknown;
}

export async function sendSectionInvite(bulletinId: string, sectionId: string, email: string): Promise<InviteReply> {
  const response = await backendRequest(`/v1/bulletins/${enc(bulletinId)}/sections/${enc(sectionId)}/invite`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email }),
  });
  return (await readJson<InviteReply | null>(response)) ?? {};
}

/** The answer of an attachment write: the record and, optionally, its two section members. */
export interface AttachmentAnswer {
  bulletin?: unknown;
  sectionAttachments?: unknown;
  sectionPptxOverrides?: unknown;
}

export async function uploadSectionAttachment(
  bulletinId: string,
  sectionId: string,
  file: File,
): Promise<AttachmentAnswer> {
  const response = await backendRequest(`/v1/bulletins/${enc(bulletinId)}/sections/${enc(sectionId)}/attachments`, {
    method: 'POST',
    body: fileForm(file),
  });
  return (await readJson<AttachmentAnswer | null>(response)) ?? {};
}

export async function deleteSectionAttachment(
  bulletinId: string,
  sectionId: string,
  blobId: string,
): Promise<AttachmentAnswer> {
  const response = await backendRequest(
    `/v1/bulletins/${enc(bulletinId)}/sections/${enc(sectionId)}/attachments/${enc(blobId)}`,
    { method: 'DELETE' },
  );
  return (await readJson<AttachmentAnswer | null>(response)) ?? {};
}

// ---- invitees ----

export interface InvitationView {
  sectionId: string;
  serviceDate: string;
  verseOfWeek: string;
  attachments: { blobId: string; fileName: string }[];
  pptxBlobId: string;
  hasPptxOverride: boolean;
  pptxFileName: string;
  pptxUploadedAt: string;
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** The invitation as read, repaired at the boundary. */
export function invitationViewOf(raw: unknown): InvitationView {
  const r = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
  const list = Array.isArray(r.attachments) ? r.attachments : [];
  return {
    sectionId: text(r.sectionId),
    serviceDate: text(r.serviceDate),
    verseOfWeek: text(r.verseOfWeek),
    attachments: list
      .filter(
        (a): a is Record<string, unknown> =>
          !!a && typeof a === 'object' && text((a as { blobId?: unknown }).blobId) !== '',
      )
      .map((a) => ({ blobId: text(a.blobId), fileName: text(a.fileName) })),
    pptxBlobId: text(r.pptxBlobId),
    hasPptxOverride: r.hasPptxOverride === true || text(r.pptxBlobId) !== '',
    pptxFileName: text(r.pptxFileName),
    pptxUploadedAt: text(r.pptxUploadedAt),
  };
}

const invitePath = (token: string) => `/v1/bulletins/section-invite/${enc(token)}`;

export async function readInvitation(token: string): Promise<InvitationView> {
  return invitationViewOf(await readJson(await guestRequest(invitePath(token))));
}

export async function submitInviteVerse(token: string, verseOfWeek: string): Promise<void> {
  await readJson(
    await guestRequest(`${invitePath(token)}/verse`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ verseOfWeek }),
    }),
  );
}

export async function uploadInviteFile(token: string, file: File): Promise<void> {
  await readJson(await guestRequest(`${invitePath(token)}/pptx`, { method: 'POST', body: fileForm(file) }));
}

export async function deleteInviteAttachment(token: string, blobId: string): Promise<void> {
  await readJson(await guestRequest(`${invitePath(token)}/attachments/${enc(blobId)}`, { method: 'DELETE' }));
}

/** Plain download links: opened by the browser, which saves them under the service's file name. */
export function inviteFileUrl(token: string, blobId?: string): string {
  const base = apiBaseUrl().replace(/\/+$/, '');
  return blobId ? `${base}${invitePath(token)}/attachments/${enc(blobId)}` : `${base}${invitePath(token)}/pptx`;
}
