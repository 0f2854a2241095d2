// The template manager's actions: each checks and uploads what it must, sends its one request
// and puts the result into the window's theme store, from which the open record takes its
// derived blob ids.
import { backendRequest, fetchStoredFile, saveDownloadedFile, uploadFile } from '../../api';
import { isWellFormedPresentation, PptxError } from '../../presentation';
import type { ThemeOptionsAccess } from '../editors';
import type { ThemeKind, ThemeOptionEntry, ThemeStore } from './themeStore';

export interface ThemeRequests {
  add(kind: string, title: string, blobId: string): Promise<{ option?: unknown }>;
  rename(key: string, title: string): Promise<unknown>;
  remove(key: string): Promise<unknown>;
  setTemplate(key: string, blobId: string | null): Promise<unknown>;
}

export interface ThemeActionDeps {
  store: ThemeStore;
  requests: ThemeRequests;
  upload(file: File, title: string, notes: string): Promise<string>;
  /** The built-in template of an option key; null when the service has none. */
  builtIn(key: string): Promise<Uint8Array | null>;
  fetchBlob(blobId: string): Promise<Uint8Array>;
  save(bytes: Uint8Array, fileName: string): Promise<unknown>;
}

const TITLE_PREFIX: Record<ThemeKind, string> = { holiday: '节日庆祝模板', activity: '活动模板' };

async function checkedFile(file: File): Promise<File> {
  if (!/\.pptx?$/i.test(file.name) || !(await isWellFormedPresentation(new Uint8Array(await file.arrayBuffer()))))
    throw new PptxError('invalid_pptx');
  return file;
}

function optionOf(raw: unknown): ThemeOptionEntry {
  const o = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  if (typeof o.key !== 'string' || !o.key) throw new Error('create_failed');
  return {
    key: o.key,
    kind: o.kind === 'activity' ? 'activity' : 'holiday',
    title: typeof o.title === 'string' ? o.title : '',
    blobId: typeof o.blobId === 'string' ? o.blobId : '',
  };
}

export function themeOptionsAccess(deps: ThemeActionDeps): ThemeOptionsAccess {
  const { store, requests } = deps;
  const uploadTemplate = async (kind: ThemeKind, name: string, file: File) =>
    deps.upload(await checkedFile(file), `${TITLE_PREFIX[kind]} ${name}`, `bulletin ${kind} template ${name}`);
  return {
    templates: store.templates(),
    ownBlob: (key) => store.option(key)?.blobId,
    async add(kind, name, file) {
      const title = name.trim();
      if (!title) throw new Error('theme_title_required');
      const blobId = await uploadTemplate(kind, title, file);
      const option = optionOf((await requests.add(kind, title, blobId)).option);
      store.upsert(option);
      return option.key;
    },
    async rename(key, title) {
      await requests.rename(key, title);
      const option = store.option(key);
      if (option) store.upsert({ ...option, title });
    },
    async remove(key) {
      await requests.remove(key);
      store.remove(key);
    },
    async replace(kind, key, label, file) {
      const blobId = await uploadTemplate(kind, label, file);
      await requests.setTemplate(key, blobId);
      store.setEntry(key, blobId);
    },
    async restore(key) {
      const original = store.option(key)?.blobId || null;
      await requests.setTemplate(key, original);
      store.setEntry(key, original);
    },
    async download(key, label) {
      const entry = store.templates()?.get(key);
      const bytes = entry ? await deps.fetchBlob(entry) : await deps.builtIn(key);
      if (!bytes || bytes.length === 0) return false;
      await deps.save(bytes, `${label}.pptx`);
      return true;
    },
  };
}

/** Built-in templates fetched once per key for the window's life; a failure is not kept. */
export function builtInTemplateCache(fetchBytes: (key: string) => Promise<Uint8Array | null>) {
  const cache = new Map<string, Uint8Array>();
  return async (key: string): Promise<Uint8Array | null> => {
    const held = cache.get(key);
    if (held) return held;
    const bytes = await fetchBytes(key).catch(() => null);
    if (bytes && bytes.length > 0) cache.set(key, bytes);
    return bytes && bytes.length > 0 ? bytes : null;
  };
}

const builtIn = builtInTemplateCache(async (key) => {
  const response = await backendRequest(`/v1/bulletins/template/theme/${encodeURIComponent(key)}`);
  return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
});

export function serviceThemeActionDeps(store: ThemeStore, requests: ThemeRequests): ThemeActionDeps {
  return {
    store,
    requests,
    upload: async (file, title, notes) =>
      (await uploadFile(file, { title, notes, reuseExisting: true }, undefined, file.name)).blobId,
    builtIn,
    fetchBlob: fetchStoredFile,
    save: saveDownloadedFile,
  };
}
