// Content edits and the editor's save path. Each value operation opens its input once, applies
// the in-place form and writes once; the save path chains the in-place forms on one opening.
import { addDefault, CONTENT_TYPES_PART } from './contentTypes';
import { slideIdentity, type SlideEntry } from './entries';
import { extensionForType } from './media';
import { OpenPackage, type PptxFile, type PptxSource } from './package';
import { PRESENTATION_PART, readSldSz } from './presentationXml';
import {
  appendRelationship,
  EMPTY_RELS,
  fileNameOf,
  nextRelId,
  parseRelationships,
  REL_TYPE,
  relsPartName,
} from './rels';
import { applyShapeTextOverride, type ShapeTextOverride } from './shapeText';
import { deleteSlides, duplicateSlide, reorderSlides } from './slides';
import {
  appendPicture,
  applyTextsToSlideXml,
  backgroundEmbedId,
  nextShapeId,
  pictureBackgroundXml,
  setBackground,
  solidBackgroundXml,
} from './slideXml';
import { findElement } from './xml';

const IMAGE_TYPES: Record<string, string> = {
  jpg: 'image/jpeg',
  png: 'image/png',
  gif: 'image/gif',
  webp: 'image/webp',
};

/** Stores image bytes as a new ppt/media/image{n}.{ext} part and returns its name. */
export function addPicturePart(pkg: OpenPackage, bytes: Uint8Array, type: string | undefined): string {
  const ext = extensionForType(type);
  let n = 1;
  while (pkg.has(`ppt/media/image${n}.${ext}`)) n++;
  const name = `ppt/media/image${n}.${ext}`;
  pkg.setBytes(name, bytes);
  // Without a content type for the extension, office suites repair the package.
  const types = pkg.text(CONTENT_TYPES_PART);
  if (types !== undefined) pkg.setText(CONTENT_TYPES_PART, addDefault(types, ext, IMAGE_TYPES[ext]));
  return name;
}

/** The id of an image relationship to ../media/<file>, added when missing. */
export function ensureImageRel(relsXml: string, mediaPath: string): { xml: string; id: string } {
  const target = `../media/${fileNameOf(mediaPath)}`;
  const existing = parseRelationships(relsXml).find((r) => r.target === target && !r.external);
  if (existing) return { xml: relsXml, id: existing.id };
  const id = nextRelId(relsXml);
  return { xml: appendRelationship(relsXml, id, REL_TYPE.image, target), id };
}

export interface SlideTexts {
  readonly slidePath: string;
  readonly title: string;
  readonly snippet: string;
}

export function applySlideTexts(pkg: OpenPackage, slides: readonly SlideTexts[]): void {
  for (const s of slides) {
    const xml = pkg.text(s.slidePath);
    if (xml !== undefined) pkg.setText(s.slidePath, applyTextsToSlideXml(xml, s.title, s.snippet));
  }
}

export async function applySlidesToPptx(
  source: PptxSource,
  slides: readonly SlideTexts[],
  fileName?: string,
): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  applySlideTexts(pkg, slides);
  return pkg.toFile(fileName || pkg.name);
}

/** Applies overrides whose keys are finite numbers, in ascending key order. */
export function applyShapeTextOverrides(xml: string, overrides: Record<number, ShapeTextOverride> | undefined): string {
  const keys = Object.keys(overrides ?? {})
    .map(Number)
    .filter(Number.isFinite)
    .sort((a, b) => a - b);
  for (const key of keys) xml = applyShapeTextOverride(xml, key, overrides![key]);
  return xml;
}

function applyShapeTextEdits(pkg: OpenPackage, entries: readonly SlideEntry[]): void {
  for (const e of entries) {
    if (!e.slidePath || !Object.keys(e.shapeTextOverrides ?? {}).length) continue;
    const xml = pkg.text(e.slidePath);
    if (xml !== undefined) pkg.setText(e.slidePath, applyShapeTextOverrides(xml, e.shapeTextOverrides));
  }
}

export async function applyShapeTextEditsToPptx(source: PptxSource, entries: readonly SlideEntry[]): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  applyShapeTextEdits(pkg, entries);
  return pkg.toFile();
}

export async function applySlideXmlOverridesToPptx(
  source: PptxSource,
  overrides: readonly { slidePath: string; xml: string }[],
): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  for (const o of overrides) if (pkg.has(o.slidePath)) pkg.setText(o.slidePath, o.xml);
  return pkg.toFile();
}

async function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

async function applyImageReplacements(pkg: OpenPackage, entries: readonly SlideEntry[]): Promise<void> {
  for (const e of entries) {
    for (const [mediaPath, blob] of Object.entries(e.imageReplacements ?? {})) {
      pkg.setBytes(mediaPath, await blobBytes(blob));
    }
  }
}

export async function applyImageReplacementsToPptx<T extends PptxSource>(
  source: T,
  entries: readonly SlideEntry[],
): Promise<T | PptxFile> {
  if (!entries.some((e) => Object.keys(e.imageReplacements ?? {}).length)) return source;
  const pkg = await OpenPackage.open(source);
  await applyImageReplacements(pkg, entries);
  return pkg.toFile();
}

async function applyBackgroundEdits(pkg: OpenPackage, entries: readonly SlideEntry[]): Promise<void> {
  for (const e of entries) {
    const solid = e.backgroundKind === 'solid' && !!e.backgroundColor;
    if (!e.slidePath || (!e.backgroundReplacement && !solid)) continue;
    const xml = pkg.text(e.slidePath);
    if (xml === undefined) continue;
    if (!e.backgroundReplacement) {
      pkg.setText(e.slidePath, setBackground(xml, solidBackgroundXml(e.backgroundColor!)));
      continue;
    }
    const bytes = await blobBytes(e.backgroundReplacement);
    if (e.backgroundMediaPath && pkg.has(e.backgroundMediaPath)) {
      pkg.setBytes(e.backgroundMediaPath, bytes);
      const bg = findElement(xml, 'p:bg');
      const embedId = bg && backgroundEmbedId(bg.text);
      if (embedId) {
        pkg.setText(e.slidePath, setBackground(xml, pictureBackgroundXml(embedId)));
        continue;
      }
    }
    const mediaPath = addPicturePart(pkg, bytes, e.backgroundReplacement.type);
    const relsName = relsPartName(e.slidePath);
    const rel = ensureImageRel(pkg.text(relsName) ?? EMPTY_RELS, mediaPath);
    pkg.setText(relsName, rel.xml);
    pkg.setText(e.slidePath, setBackground(xml, pictureBackgroundXml(rel.id)));
  }
}

export async function applyBackgroundEditsToPptx(
  source: PptxSource,
  entries: readonly SlideEntry[],
): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  await applyBackgroundEdits(pkg, entries);
  return pkg.toFile();
}

/** The save path: turns the editor's edited entries into a package. */
export async function applySlideEditsToPptx(
  source: PptxSource,
  original: readonly SlideEntry[],
  edited: readonly SlideEntry[],
): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  const mapped = new Map<string, string>();
  let remembered: string | undefined;
  for (const e of edited) {
    if (e.isNew && e.duplicateFromPath) {
      const insertAfterPath = remembered !== undefined ? remembered : e.insertAfterPath;
      const path = duplicateSlide(pkg, e.duplicateFromPath, { insertAfterPath, blank: e.blank });
      mapped.set(slideIdentity(e), path);
      remembered = path;
    } else if (!e.isNew && e.slidePath) remembered = e.slidePath;
  }
  const pathOf = (e: SlideEntry) => (e.isNew ? (mapped.get(slideIdentity(e)) ?? '') : e.slidePath);
  const finalOrder = edited.map(pathOf).filter(Boolean);
  const kept = new Set(finalOrder);
  const removed = original.filter((o) => !o.isNew && o.slidePath && !kept.has(o.slidePath)).map((o) => o.slidePath);
  if (removed.length) deleteSlides(pkg, removed);
  reorderSlides(pkg, finalOrder);

  const originalById = new Map(original.map((o) => [slideIdentity(o), o]));
  const resolved = edited.map((e) => ({ ...e, slidePath: pathOf(e) })).filter((e) => e.slidePath);
  applySlideTexts(
    pkg,
    edited
      .filter((e) => {
        const before = originalById.get(slideIdentity(e));
        return e.blank || (e.editable && (!before || before.title !== e.title || before.snippet !== e.snippet));
      })
      .map((e) => ({ slidePath: pathOf(e), title: e.title, snippet: e.snippet }))
      .filter((t) => t.slidePath),
  );
  for (const e of resolved) {
    if (e.slideXmlOverride && pkg.has(e.slidePath)) {
      pkg.setText(e.slidePath, applyShapeTextOverrides(e.slideXmlOverride, e.shapeTextOverrides));
    }
  }
  applyShapeTextEdits(
    pkg,
    resolved.filter((e) => !e.slideXmlOverride),
  );
  await applyImageReplacements(pkg, resolved);
  await applyBackgroundEdits(
    pkg,
    resolved.filter((e) => {
      if (e.backgroundReplacement) return true;
      const before =
        originalById.get(slideIdentity(e)) ?? original.find((o) => o.slidePath && o.slidePath === e.slidePath);
      if (before)
        return (
          before.backgroundKind !== e.backgroundKind || (before.backgroundColor ?? '') !== (e.backgroundColor ?? '')
        );
      return e.backgroundKind === 'solid' && !!e.backgroundColor;
    }),
  );
  return pkg.toFile();
}

export interface SlideSize {
  readonly cx: number;
  readonly cy: number;
}

export function readSlideSize(pkg: OpenPackage): SlideSize {
  return readSldSz(pkg.text(PRESENTATION_PART));
}

export type SlideMutator = (context: {
  pkg: OpenPackage;
  slideXml: string;
  relsXml: string;
  slideSize: SlideSize;
}) => { slideXml: string; relsXml: string } | Promise<{ slideXml: string; relsXml: string }>;

export async function editSlideInPackage<T extends PptxSource>(
  source: T,
  slidePath: string,
  mutate: SlideMutator,
): Promise<T | PptxFile> {
  const pkg = await OpenPackage.open(source);
  const slideXml = pkg.text(slidePath);
  if (slideXml === undefined) return source;
  const relsName = relsPartName(slidePath);
  const result = await mutate({
    pkg,
    slideXml,
    relsXml: pkg.text(relsName) ?? EMPTY_RELS,
    slideSize: readSlideSize(pkg),
  });
  pkg.setText(slidePath, result.slideXml);
  pkg.setText(relsName, result.relsXml);
  return pkg.toFile();
}

export interface PercentBox {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

const DEFAULT_PICTURE_BOX: PercentBox = { left: 18, top: 22, width: 45, height: 42 };

export async function insertPictureIntoSlide<T extends PptxSource>(
  source: T,
  slidePath: string,
  image: Blob,
  box: PercentBox = DEFAULT_PICTURE_BOX,
): Promise<T | PptxFile> {
  const bytes = await blobBytes(image);
  return editSlideInPackage(source, slidePath, ({ pkg, slideXml, relsXml, slideSize }) => {
    const emu = (percent: number, size: number) => Math.round((percent / 100) * size);
    const mediaPath = addPicturePart(pkg, bytes, image.type);
    const rel = ensureImageRel(relsXml, mediaPath);
    const picture = {
      x: emu(box.left, slideSize.cx),
      y: emu(box.top, slideSize.cy),
      cx: emu(box.width, slideSize.cx),
      cy: emu(box.height, slideSize.cy),
    };
    return { slideXml: appendPicture(slideXml, nextShapeId(slideXml), rel.id, picture), relsXml: rel.xml };
  });
}
