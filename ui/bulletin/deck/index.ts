// The bulletin's decks built against the service: the preview, the deck with its plan and the
// downloads, with the requests of `deckServiceDeps`.
import {
  buildBulletinDownload,
  buildSectionDeck,
  sectionFileName,
  buildDeckAndPlan,
  buildPreviewDeck,
  type DownloadMode,
  type PptxFile,
} from '../../presentation';
import type { BulletinRecord } from '../record';
import { deckServiceDeps, type DeckServiceOptions } from './service';

export { deckServiceDeps, fetchScriptureBodies, type DeckServiceOptions } from './service';
export { sectionStoreDeps, assignOptionTemplate } from './section';

export function previewDeck(b: BulletinRecord, options?: DeckServiceOptions): Promise<PptxFile> {
  return buildPreviewDeck(b, deckServiceDeps(options));
}

export function deckAndPlan(b: BulletinRecord, options?: DeckServiceOptions) {
  return buildDeckAndPlan(b, deckServiceDeps(options));
}

export function bulletinDownload(
  b: BulletinRecord,
  mode: DownloadMode = 'full',
  keepPresentationIndices: readonly number[] = [],
  options?: DeckServiceOptions,
): Promise<PptxFile> {
  return buildBulletinDownload(b, deckServiceDeps(options), mode, keepPresentationIndices);
}

/** The presentation a section is edited as, named with its file name. */
export function sectionDeck(
  b: BulletinRecord,
  sectionId: string,
  label: string,
  options: DeckServiceOptions & { ignoreStored?: boolean } = {},
): Promise<PptxFile> {
  return buildSectionDeck(b, sectionId, sectionFileName(b, label), deckServiceDeps(options), options);
}
