// Render models shared by every view of a deck, keyed by (package, slide path, XML override).
// Once a package is open a slide reads synchronously, so a view can draw a slide in the same
// frame it is asked for; preloading also decodes the pictures of the coming slides so stepping
// through a deck paints without a spinner or an empty picture. The cache owns the picture
// handles of its models and releases them when a model leaves it.
import { loadCachedPackage, type OpenPackage, type PptxSource } from '../presentation';
import { loadSlideFonts } from './fonts';
import type { RenderModel } from './model';
import { readSlideModel, releaseModel } from './reader';

interface Entry {
  readonly key: string;
  readonly owner: Map<string, Entry>;
  model?: RenderModel;
  pending?: Promise<RenderModel>;
  /** Views showing the model; a model in use is never released. */
  users: number;
  /** Decoded pictures kept alive so the browser keeps them ready to paint. */
  images?: HTMLImageElement[];
  decoded?: Promise<void>;
}

/** Unused models kept before the least recently used are released (a deck and then some). */
const SPARE_MODELS = 96;

const opened = new WeakMap<object, OpenPackage>();
const byPackage = new WeakMap<object, Map<string, Entry>>();
/** Every entry, least recently used first (Map keeps insertion order; a use re-inserts). */
const recent = new Map<Entry, true>();

function keyOf(slidePath: string, xml: string | undefined): string {
  return xml === undefined ? slidePath : `${slidePath}\n${xml}`;
}

function entryFor(source: PptxSource, slidePath: string, xml: string | undefined): Entry {
  let entries = byPackage.get(source);
  if (!entries) byPackage.set(source, (entries = new Map()));
  const key = keyOf(slidePath, xml);
  let entry = entries.get(key);
  if (!entry) entries.set(key, (entry = { key, owner: entries, users: 0 }));
  recent.delete(entry);
  recent.set(entry, true);
  return entry;
}

function release(entry: Entry): void {
  recent.delete(entry);
  entry.owner.delete(entry.key);
  if (entry.model) releaseModel(entry.model);
  entry.images = undefined;
}

function trim(): void {
  let spare = 0;
  for (const entry of recent.keys()) if (!entry.users && entry.model) spare++;
  for (const entry of recent.keys()) {
    if (spare <= SPARE_MODELS) break;
    if (entry.users || !entry.model) continue;
    release(entry);
    spare--;
  }
}

function store(entry: Entry, model: RenderModel): RenderModel {
  entry.model = model;
  entry.pending = undefined;
  // An entry dropped while its read was under way gives its handles back at once.
  if (entry.owner.get(entry.key) !== entry) releaseModel(model);
  else trim();
  return model;
}

/** The model when it is ready now (cached, or its package already open); undefined otherwise. */
export function peekSlideModel(source: PptxSource, slidePath: string, xml?: string): RenderModel | undefined {
  const existing = byPackage.get(source)?.get(keyOf(slidePath, xml));
  if (existing?.model) return entryFor(source, slidePath, xml).model;
  const pkg = opened.get(source);
  if (!pkg) return undefined;
  const entry = entryFor(source, slidePath, xml);
  return store(entry, readSlideModel(pkg, slidePath, xml));
}

/** The model of a slide, read once per (package, path, override) and shared. */
export function loadSlideModel(source: PptxSource, slidePath: string, xml?: string): Promise<RenderModel> {
  const ready = peekSlideModel(source, slidePath, xml);
  if (ready) return Promise.resolve(ready);
  const entry = entryFor(source, slidePath, xml);
  entry.pending ??= loadCachedPackage(source).then(
    (pkg) => {
      opened.set(source, pkg);
      return entry.model ?? store(entry, readSlideModel(pkg, slidePath, xml));
    },
    (error: unknown) => {
      console.error('presentation could not be opened', error);
      if (entry.owner.get(entry.key) === entry) release(entry);
      return { layers: [], slideSize: { cx: 9144000, cy: 5143500 } };
    },
  );
  return entry.pending;
}

/** Marks a model as shown; the returned function ends that. */
export function retainSlideModel(source: PptxSource, slidePath: string, xml?: string): () => void {
  const entry = entryFor(source, slidePath, xml);
  entry.users++;
  return () => {
    entry.users--;
    if (entry.users) return;
    // Shown once, its pictures have been painted; holding them decoded for longer only costs memory.
    entry.images = undefined;
    entry.decoded = undefined;
    trim();
  };
}

function decodePictures(entry: Entry, model: RenderModel): Promise<void> {
  if (typeof Image === 'undefined') return Promise.resolve();
  entry.decoded ??= (async () => {
    const urls = [...new Set(model.layers.map((l) => ('url' in l ? l.url : undefined)).filter((u) => !!u))];
    entry.images = urls.map((url) => {
      const image = new Image();
      image.src = url!;
      return image;
    });
    await Promise.all(entry.images.map((image) => image.decode().catch(() => undefined)));
  })();
  return entry.decoded;
}

export interface SlideRequest {
  readonly slidePath: string;
  readonly slideXmlOverride?: string;
}

/**
 * Reads the models of the given slides, decodes their pictures and loads their faces, so the
 * views that show them next draw at once. Failures only mean the slide loads when shown.
 */
export async function preloadSlides(source: PptxSource, slides: readonly SlideRequest[]): Promise<void> {
  await Promise.all(
    slides.map(async ({ slidePath, slideXmlOverride }) => {
      const model = await loadSlideModel(source, slidePath, slideXmlOverride);
      const entry = byPackage.get(source)?.get(keyOf(slidePath, slideXmlOverride));
      await Promise.all([entry ? decodePictures(entry, model) : undefined, loadSlideFonts(model).catch(() => {})]);
    }),
  );
}

/** Releases every unused model of a package (a replaced deck); models on screen stay until left. */
export function dropSlideModels(source: PptxSource): void {
  const entries = byPackage.get(source);
  if (!entries) return;
  for (const entry of [...entries.values()]) if (!entry.users) release(entry);
}
