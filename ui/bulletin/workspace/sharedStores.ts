// The window's one theme store and one rotation state, reached over the service, and what the
// record rules get from them. Both outlive any one workspace screen.
import { backendRequest, errorOfResponse, readJson } from '../../api';
import type { RecordStores } from '../record';
import { DRIVE_REFRESHED_EVENT, RotationState, type RotationRequests, type SyncAnswer } from './rotation';
import { ThemeStore } from './themeStore';

async function json<T>(path: string, init: RequestInit = {}): Promise<T> {
  const response = await backendRequest(path, init);
  if (!response.ok) throw await errorOfResponse(response);
  return readJson<T>(response);
}

const jsonBody = (method: string, body: unknown): RequestInit => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

export const themeStore = new ThemeStore(() => json('/v1/bulletins/holiday-templates'));

/** The option requests of the template manager (the store is updated by the caller). */
export const themeRequests = {
  add: (kind: string, title: string, blobId: string) =>
    json<{ option?: unknown }>('/v1/bulletins/theme-options', jsonBody('POST', { kind, title, blobId })),
  rename: (key: string, title: string) =>
    json<unknown>(`/v1/bulletins/theme-options/${encodeURIComponent(key)}`, jsonBody('PATCH', { title })),
  remove: (key: string) =>
    json<unknown>(`/v1/bulletins/theme-options/${encodeURIComponent(key)}`, { method: 'DELETE' }),
  setTemplate: (key: string, blobId: string | null) =>
    json<unknown>(`/v1/bulletins/holiday-templates/${encodeURIComponent(key)}`, jsonBody('PUT', { blobId })),
};

const rotationRequests: RotationRequests = {
  status: () => json('/v1/bulletins/drive-sync/status'),
  sync: () => json<SyncAnswer>('/v1/bulletins/drive-sync/sync', { method: 'POST' }),
  schedules: async () => (await json<{ schedules?: unknown }>('/v1/bulletins/service-rotation/schedule')).schedules,
  browse: (folderId) => {
    const id = folderId.trim();
    return json(`/v1/bulletins/drive-sync/browse${id ? `?folderId=${encodeURIComponent(id)}` : ''}`);
  },
  choose: (fileIdOrUrl) => json<SyncAnswer>('/v1/bulletins/drive-sync/rotation-file', jsonBody('PUT', { fileIdOrUrl })),
};

export const rotationState = new RotationState(rotationRequests, Date.now, () =>
  window.dispatchEvent(new Event(DRIVE_REFRESHED_EVENT)),
);

/** The rotation refresh the frame runs every 30 minutes while the workspace is shown. */
export function refreshRotation(): Promise<void> {
  return rotationState.refresh();
}

/** What the record rules use: the rotation once loaded, the template map once loaded. */
export function sharedRecordStores(): RecordStores {
  return {
    roster: rotationState.isLoaded() ? rotationState : undefined,
    themeTemplates: themeStore.templates() ?? undefined,
  };
}
