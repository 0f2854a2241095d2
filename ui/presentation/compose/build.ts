// The decks callers ask for: the preview, the deck with its plan, and the downloads. Each
// fetches the template and loads the section packages afresh; the service requests come in
// through `BuildDeps` so this stays plain TypeScript.
import type { BulletinRecord } from '../../bulletin/record/index';
import { buildDeckPlan, familySectionSet, type DeckPlan } from '../deckPlan';
import { PptxError } from '../errors';
import { isWellFormedPresentation } from '../merge';
import { OpenPackage, pptxFile, type PptxFile, type PptxSource } from '../package';
import { deleteSlides, listSlides } from '../slides';
import { composeBulletinDeck, type ComposeDeps } from './compose';
import { fetchDoxologyAudio, type AudioDeps } from './audio';
import { collectSectionPackageIds } from './sectionPackages';
import { announcementsWithSlides, type ComposeOptions } from './selection';
import { cachedThemeTemplate } from './themeCache';

export interface BuildDeps extends ComposeDeps, AudioDeps {
  readonly fetchTemplate: () => Promise<PptxSource>;
  /** A stored file's bytes. */
  readonly fetchBlob: (blobId: string) => Promise<PptxSource>;
  /** The service's built-in template of a holiday or activity option. */
  readonly fetchThemeTemplate: (key: string) => Promise<PptxSource>;
  /** Diagnostics for packages that are passed over. */
  readonly warn?: (message: string) => void;
}

const THEME_REF = 'template:theme:';

/** Loads every section package; malformed or unreachable ones are passed over with a warning. */
export async function loadSectionPackages(
  ids: ReadonlyMap<string, string>,
  deps: Pick<BuildDeps, 'fetchBlob' | 'fetchThemeTemplate' | 'warn'>,
): Promise<Map<string, PptxSource>> {
  const entries = await Promise.all(
    [...ids].map(async ([key, value]): Promise<[string, PptxSource] | undefined> => {
      const describe = `bulletin section pptx ${key} (${value})`;
      try {
        const source = value.startsWith(THEME_REF)
          ? await cachedThemeTemplate(value.slice(THEME_REF.length), deps.fetchThemeTemplate)
          : await deps.fetchBlob(value);
        if (await isWellFormedPresentation(source)) return [key, source];
        deps.warn?.(`${describe} is malformed, using template`);
      } catch {
        deps.warn?.(`${describe} failed to load`);
      }
      return undefined;
    }),
  );
  return new Map(entries.filter((e): e is [string, PptxSource] => !!e));
}

async function compose(b: BulletinRecord, options: ComposeOptions, deps: BuildDeps): Promise<PptxFile> {
  const [template, packages] = await Promise.all([
    deps.fetchTemplate(),
    loadSectionPackages(collectSectionPackageIds(b), deps),
  ]);
  return composeBulletinDeck(template, b, packages, options, deps);
}

const announcementIds = (b: BulletinRecord, options: ComposeOptions) =>
  announcementsWithSlides(b, options).map((a) => a.id);

/** The workspace preview: hidden sections and hidden announcements kept, no audio. */
export function buildPreviewDeck(b: BulletinRecord, deps: BuildDeps): Promise<PptxFile> {
  return compose(b, { retainHiddenSections: true, includeHiddenAnnouncements: true }, deps);
}

/** The deck with hidden sections kept and the doxology audio, and its plan. */
export async function buildDeckAndPlan(
  b: BulletinRecord,
  deps: BuildDeps,
): Promise<{ plan: DeckPlan; file: PptxFile }> {
  const options: ComposeOptions = { retainHiddenSections: true, doxologyAudioMp3: await audioFor(b, deps) };
  const file = await compose(b, options, deps);
  return { plan: await buildDeckPlan(file, announcementIds(b, options)), file };
}

async function audioFor(b: BulletinRecord, deps: BuildDeps): Promise<Uint8Array | null> {
  return fetchDoxologyAudio(b.doxologyYoutubeVideoId?.trim() || deps.defaultDoxologyVideoId, deps);
}

export type DownloadMode = 'full' | 'announcements' | 'family' | 'custom';

export function downloadFileName(serviceDate: string, mode: DownloadMode): string {
  const suffix = { full: '', announcements: ' 公告', family: ' 大家庭时间', custom: ' 本周重要事项' }[mode] ?? '';
  return `周报 ${serviceDate}${suffix}.pptx`;
}

/** Keeps the slides at the given positions; fails when that would leave nothing. */
async function keepPositions(deck: PptxFile, positions: readonly number[], name: string): Promise<PptxFile> {
  const wanted = new Set(positions.filter((p) => Number.isFinite(p) && p >= 1).map((p) => Math.floor(p)));
  if (!wanted.size) throw new PptxError('download_no_slides_selected');
  const pkg = await OpenPackage.open(deck);
  const slides = listSlides(pkg);
  const removed = slides.filter((s) => !wanted.has(s.index)).map((s) => s.slidePath);
  if (!slides.length || removed.length === slides.length) throw new PptxError('download_no_slides_selected');
  if (!removed.length) return pptxFile(deck.bytes, name);
  deleteSlides(pkg, removed);
  return pkg.toFile(name);
}

function positionsOf(plan: DeckPlan, keep: (sectionId: string) => boolean): number[] {
  return plan.slides.filter((s) => keep(s.sectionId)).map((s) => s.index);
}

export async function buildBulletinDownload(
  b: BulletinRecord,
  deps: BuildDeps,
  mode: DownloadMode = 'full',
  keepPresentationIndices: readonly number[] = [],
): Promise<PptxFile> {
  const name = downloadFileName(b.serviceDate, mode);
  if (mode === 'custom' && !keepPresentationIndices.length) throw new PptxError('download_no_slides_selected');
  const audio = await audioFor(b, deps);
  if (mode === 'announcements') {
    const options: ComposeOptions = { retainHiddenSections: true, doxologyAudioMp3: audio };
    const deck = await compose(b, options, deps);
    const plan = await buildDeckPlan(deck, announcementIds(b, options));
    const keep = positionsOf(plan, (id) => id.startsWith('announcement:'));
    if (!keep.length) throw new PptxError('download_no_announcements');
    return keepPositions(deck, keep, name);
  }
  if (mode === 'family') {
    const probeOptions: ComposeOptions = { retainHiddenSections: true };
    const probe = await compose(b, probeOptions, deps);
    const family = familySectionSet(await buildDeckPlan(probe, announcementIds(b, probeOptions)));
    if (!family.size) throw new PptxError('download_no_family_slides');
    const deck = await compose(b, { doxologyAudioMp3: audio }, deps);
    const keep = positionsOf(await buildDeckPlan(deck, announcementIds(b, {})), (id) => family.has(id));
    if (!keep.length) throw new PptxError('download_no_family_slides');
    return keepPositions(deck, keep, name);
  }
  if (mode === 'custom') {
    const deck = await compose(b, { retainHiddenSections: true, doxologyAudioMp3: audio }, deps);
    return keepPositions(deck, keepPresentationIndices, name);
  }
  const deck = await compose(b, { doxologyAudioMp3: audio }, deps);
  return pptxFile(deck.bytes, name);
}
