// The bulletin's decks built against the service: the preview, the deck with its plan and the
// downloads, with the requests of `deckServiceDeps`.
import {
  buildBulletinDownload,
  buildDeckAndPlan,
  buildPreviewDeck,
  type DownloadMode,
  type PptxFile,
} from '../../presentation';
import type { BulletinRecord } from '../record';
import { deckServiceDeps, type DeckServiceOptions } from './service';

export { deckServiceDeps, fetchScriptureBodies, type DeckServiceOptions } from './service';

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
