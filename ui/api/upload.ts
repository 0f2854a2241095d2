import { fullUrl } from './base';
import { ApiError } from './errors';
import { errorCodeOfBody, readJson } from './json';
import { desktopHost } from './host';
import { authHeaders, backendRequest } from './request';

const CHUNK_THRESHOLD = 2_097_152;
const CHUNK_ATTEMPTS = 3;

export interface UploadMetadata {
  title?: string;
  titleEn?: string;
  titleZhCn?: string;
  titleZhTw?: string;
  composer?: string;
  author?: string;
  notes?: string;
  reuseExisting?: boolean;
}

export interface UploadProgress {
  loaded: number;
  total: number;
  percent: number;
}

export type ProgressCallback = (progress: UploadProgress) => void;

export interface UploadAnswer {
  blobId: string;
  [field: string]: unknown;
}

const TEXT_FIELDS = ['title', 'titleEn', 'titleZhCn', 'titleZhTw', 'composer', 'author', 'notes'] as const;

function progressOf(loaded: number, total: number): UploadProgress {
  const percent = total > 0 ? Math.min(100, Math.round((loaded * 100) / total)) : 100;
  return { loaded, total, percent };
}

function nameOf(file: Blob, fileName?: string): string {
  return fileName ?? (typeof File !== 'undefined' && file instanceof File ? file.name : 'upload');
}

function formOf(file: Blob, name: string, meta: UploadMetadata): FormData {
  const form = new FormData();
  form.append('file', file, name);
  for (const field of TEXT_FIELDS) {
    const value = meta[field];
    if (value) form.append(field, value);
  }
  if (meta.reuseExisting) form.append('reuseExisting', '1');
  return form;
}

// A browser upload of its own, so the bar can follow the bytes as they leave.
async function sendWithProgress(form: FormData, onProgress?: ProgressCallback): Promise<Response> {
  const headers = await authHeaders();
  return new Promise<Response>((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('POST', fullUrl('/v1/uploads'));
    headers.forEach((value, name) => xhr.setRequestHeader(name, value));
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable) onProgress?.(progressOf(event.loaded, event.total));
    };
    xhr.onload = () => {
      const status = xhr.status >= 200 && xhr.status <= 599 ? xhr.status : 500;
      resolve(new Response(xhr.responseText, { status, statusText: xhr.statusText }));
    };
    xhr.onerror = () => reject(new ApiError('network_error'));
    xhr.onabort = () => reject(new ApiError('upload_aborted'));
    xhr.send(form);
  });
}

async function uploadSingle(file: Blob, name: string, meta: UploadMetadata, onProgress?: ProgressCallback) {
  const form = formOf(file, name, meta);
  if (desktopHost() || typeof XMLHttpRequest === 'undefined') {
    const response = await backendRequest('/v1/uploads', { method: 'POST', body: form });
    onProgress?.(progressOf(file.size, file.size));
    return response;
  }
  return sendWithProgress(form, onProgress);
}

// The service refuses big single requests in a few ways; each means "send it in pieces".
async function wantsChunks(response: Response): Promise<boolean> {
  if (response.status === 413) return true;
  if (response.status !== 400) return false;
  let code: string | null = null;
  try {
    code = errorCodeOfBody(JSON.parse(await response.clone().text()));
  } catch {
    code = null;
  }
  return code === null || code === 'missing_file' || code === 'file_too_large';
}

function chunkAccepted(answer: unknown, index: number): boolean {
  if (!answer || typeof answer !== 'object') return false;
  const { ok, index: acked, received } = answer as { ok?: unknown; index?: unknown; received?: unknown };
  if (ok === true && Number(acked) === index) return true;
  return typeof received === 'number' && received >= index + 1;
}

async function uploadChunked(file: Blob, name: string, meta: UploadMetadata, onProgress?: ProgressCallback) {
  const init: Record<string, unknown> = { filename: name, size: file.size, chunkSize: CHUNK_THRESHOLD };
  for (const field of TEXT_FIELDS) if (meta[field]) init[field] = meta[field];
  if (meta.reuseExisting) init.reuseExisting = true;
  const session = await readJson<{ uploadId?: unknown; totalChunks?: unknown; chunkSize?: unknown }>(
    await backendRequest('/v1/uploads/init', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(init),
    }),
  );
  const uploadId = encodeURIComponent(String(session?.uploadId ?? ''));
  // Slice by what the service answered; guard against an answer that would loop forever.
  const chunkSize = Number(session?.chunkSize) > 0 ? Number(session?.chunkSize) : CHUNK_THRESHOLD;
  const totalChunks =
    Number(session?.totalChunks) >= 0 ? Number(session?.totalChunks) : Math.ceil(file.size / chunkSize);

  for (let index = 0; index < totalChunks; index++) {
    const end = Math.min((index + 1) * chunkSize, file.size);
    const bytes = new Uint8Array(await file.slice(index * chunkSize, end).arrayBuffer());
    let lastError: unknown = null;
    let accepted = false;
    for (let attempt = 0; attempt < CHUNK_ATTEMPTS && !accepted; attempt++) {
      try {
        const answer = await readJson(
          await backendRequest(`/v1/uploads/${uploadId}/chunks/${index}`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/octet-stream' },
            body: bytes,
          }),
        );
        accepted = chunkAccepted(answer, index);
        if (!accepted) lastError = new ApiError('chunk_not_acked');
      } catch (error) {
        lastError = error;
      }
    }
    if (!accepted) throw lastError instanceof Error ? lastError : new ApiError('chunk_upload_failed');
    onProgress?.(progressOf(end, file.size));
  }
  return readJson<UploadAnswer>(await backendRequest(`/v1/uploads/${uploadId}/complete`, { method: 'POST' }));
}

// Stores a file on the service and returns its answer (with the new blobId). Files from
// 2 MiB on go in chunks, as does a smaller one the service refuses in one piece.
export async function uploadFile(
  file: Blob,
  meta: UploadMetadata = {},
  onProgress?: ProgressCallback,
  fileName?: string,
): Promise<UploadAnswer> {
  const name = nameOf(file, fileName);
  if (file.size >= CHUNK_THRESHOLD) return uploadChunked(file, name, meta, onProgress);
  const response = await uploadSingle(file, name, meta, onProgress);
  if (await wantsChunks(response)) return uploadChunked(file, name, meta, onProgress);
  return readJson<UploadAnswer>(response);
}
