// One deck download: composed in the chosen mode, saved under its file name into the download
// folder (the host never overwrites; it reports the path) or handed to the browser.
import { messageForError, saveDownloadedFile, type MessageLookup } from '../../api';
import type { DownloadMode, PptxFile } from '../../presentation';
import type { BulletinRecord } from '../record';

export type MenuDownloadMode = Extract<DownloadMode, 'full' | 'family' | 'custom'>;

export interface DownloadDeps {
  readonly build: (
    record: BulletinRecord,
    mode: MenuDownloadMode,
    keepPresentationIndices: readonly number[],
  ) => Promise<PptxFile>;
  /** The saved path inside the desktop host; null when the browser took the download. */
  readonly save: (bytes: Uint8Array, fileName: string) => Promise<string | null>;
}

export type DownloadOutcome =
  { readonly ok: true; readonly savedPath: string | null } | { readonly ok: false; readonly error: unknown };

/** The service's decks and the application's own way of saving a file. */
export function serviceDownloadDeps(build: DownloadDeps['build']): DownloadDeps {
  return { build, save: saveDownloadedFile };
}

export async function runDownload(
  record: BulletinRecord,
  mode: MenuDownloadMode,
  deps: DownloadDeps,
  keepPresentationIndices: readonly number[] = [],
): Promise<DownloadOutcome> {
  try {
    const file = await deps.build(record, mode, keepPresentationIndices);
    const path = await deps.save(file.bytes, file.name);
    return { ok: true, savedPath: path || null };
  } catch (error) {
    return { ok: false, error };
  }
}

/** The text shown for a failed download: its code's text, else what the failure says. */
export function downloadErrorText(error: unknown, lookup: MessageLookup): string {
  return messageForError(error, lookup);
}
