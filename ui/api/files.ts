import { ApiError } from './errors';
import { errorOfResponse } from './json';
import { backendRequest } from './request';
import { readSetting, writeSetting } from './storage';
import { browserDownload, desktopHost } from './host';

const blobPath = (blobId: string, rest: string) => `/v1/blobs/${encodeURIComponent(blobId)}/${rest}`;

// The bytes of a stored file.
export async function fetchStoredFile(blobId: string): Promise<Uint8Array> {
  const response = await backendRequest(blobPath(blobId, 'content'));
  if (!response.ok) throw await errorOfResponse(response);
  return new Uint8Array(await response.arrayBuffer());
}

// A presentation rendering of a stored file (older slide formats are converted by the service).
export async function fetchPresentationPreview(blobId: string): Promise<Uint8Array> {
  const response = await backendRequest(blobPath(blobId, 'preview.pptx'));
  if (response.ok) return new Uint8Array(await response.arrayBuffer());
  const code = (await errorOfResponse(response)).message;
  if (code === 'preview_conversion_failed' || response.status === 503) {
    throw new ApiError('preview_conversion_failed', response.status);
  }
  if (code === 'unauthorized' || response.status === 401) throw new ApiError('unauthorized', response.status);
  throw new ApiError(code, response.status);
}

const DOWNLOAD_DIR = 'pelorin-download-dir';

export function customDownloadDir(): string {
  return readSetting(DOWNLOAD_DIR);
}

export function setCustomDownloadDir(folder: string): void {
  writeSetting(DOWNLOAD_DIR, folder);
}

// The custom folder, else the system's downloads folder, else empty outside the host.
export async function effectiveDownloadDir(): Promise<string> {
  const custom = customDownloadDir();
  if (custom) return custom;
  const host = desktopHost();
  if (!host) return '';
  try {
    return await host.defaultDownloadDir();
  } catch {
    return '';
  }
}

export async function chooseDownloadFolder(): Promise<string | null> {
  const host = desktopHost();
  if (!host) return null;
  return host.chooseFolder(await effectiveDownloadDir());
}

export async function revealSavedFile(path: string): Promise<void> {
  await desktopHost()?.reveal(path);
}

// Saves downloaded bytes: inside the host into the download folder (returns the path),
// in a browser through the browser's own download (returns null).
export async function saveDownloadedFile(bytes: Uint8Array, fileName: string): Promise<string | null> {
  const host = desktopHost();
  if (host) return (await host.saveDownload(bytes, fileName, customDownloadDir())) ?? '';
  browserDownload(bytes, fileName);
  return null;
}
