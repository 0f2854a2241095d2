import { backendRequest, readJson } from '../api';
import { restoreBulletinItem, type BulletinListItem } from './bulletinFilters';
import { restoreAdminUser, type AdminUser } from './users';

const jsonBody = (body: unknown): RequestInit => ({
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

function listOf<T>(value: unknown, restore: (item: unknown) => T | null): T[] {
  return Array.isArray(value) ? value.map(restore).filter((item): item is T => item !== null) : [];
}

export async function listBulletins(): Promise<BulletinListItem[]> {
  const answer = await readJson<{ bulletins?: unknown }>(await backendRequest('/v1/bulletins?limit=100'));
  return listOf(answer?.bulletins, restoreBulletinItem);
}

export async function createBulletin(serviceDate: string): Promise<void> {
  await readJson(await backendRequest('/v1/bulletins', { method: 'POST', ...jsonBody({ serviceDate }) }));
}

export async function deleteBulletin(id: string): Promise<void> {
  await readJson(await backendRequest(`/v1/bulletins/${encodeURIComponent(id)}`, { method: 'DELETE' }));
}

export async function listUsers(): Promise<AdminUser[]> {
  const answer = await readJson<{ users?: unknown }>(await backendRequest('/v1/admin/users'));
  return listOf(answer?.users, restoreAdminUser);
}

export async function updateUser(id: string, patch: object): Promise<AdminUser | null> {
  const answer = await readJson<{ user?: unknown }>(
    await backendRequest(`/v1/admin/users/${encodeURIComponent(id)}`, { method: 'PATCH', ...jsonBody(patch) }),
  );
  return restoreAdminUser(answer?.user);
}

export async function deleteUser(id: string): Promise<void> {
  await readJson(await backendRequest(`/v1/admin/users/${encodeURIComponent(id)}`, { method: 'DELETE' }));
}
