// The requests behind a section's own presentation: stored files, the bulletin change request
// and the option templates of holidays and activities.
import { backendRequest, errorOfResponse, readJson, uploadFile } from '../../api';
import type { SectionStoreDeps } from '../../presentation';
import type { BulletinRecord } from '../record';

async function send(path: string, method: string, body: unknown): Promise<Response> {
  const response = await backendRequest(path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw await errorOfResponse(response);
  return response;
}

/**
 * Makes a blob the holiday template of a theme option. The theme options' own store keeps the
 * map of these templates; until it joins, this one request is the whole of it.
 */
export async function assignOptionTemplate(key: string, blobId: string | null): Promise<void> {
  await send(`/v1/bulletins/holiday-templates/${encodeURIComponent(key)}`, 'PUT', { blobId });
}

export function sectionStoreDeps(optionBlobId?: (key: string) => string | null): SectionStoreDeps {
  return {
    upload: async (data, meta) =>
      (await uploadFile(data, { title: meta.title, notes: meta.notes, reuseExisting: true }, undefined, meta.fileName))
        .blobId,
    patch: async (id, fields) =>
      readJson<Partial<BulletinRecord>>(await send(`/v1/bulletins/${encodeURIComponent(id)}`, 'PATCH', fields)),
    assignOptionTemplate,
    optionBlobId,
  };
}
