// Slide entries: the detailed per-slide summaries used by thumbnails, pickers and the slide
// editor, and the edit state the editor attaches to them.
import { CONTENT_TYPES_PART, overrideFor, parseDefaults } from './contentTypes';
import { imageHandles, isPicturePart, pictureType } from './media';
import { DEFAULT_PACKAGE_NAME, OpenPackage, type PptxSource } from './package';
import { isRelType, parseRelationships, relsPartName, resolveTarget } from './rels';
import { overridesEqual, type ShapeTextOverride } from './shapeText';
import { listSlides, slideNumber, slidePartNames } from './slides';
import { extractTexts, pictureEmbedIds, readBackground } from './slideXml';
import { findElement } from './xml';

export type BackgroundKind = 'none' | 'solid' | 'image';

export interface SlideEntry {
  index: number;
  slideInFile: number;
  slidePath: string;
  sourceFile: string;
  sourceItemId?: string;
  title: string;
  snippet: string;
  textLines: string[];
  imageUrls: string[];
  imageMediaPaths: string[];
  backgroundKind: BackgroundKind;
  backgroundColor?: string;
  backgroundMediaPath?: string;
  backgroundPreviewUrl?: string;
  editable: boolean;
  // Edit state.
  isNew?: boolean;
  clientId?: string;
  duplicateFromPath?: string;
  /** Slide the new entry follows: absent = end of the deck, null = first. */
  insertAfterPath?: string | null;
  blank?: boolean;
  pending?: boolean;
  imageReplacements?: Record<string, Blob>;
  imagePreviewUrls?: Record<string, string>;
  backgroundReplacement?: Blob;
  slideXmlOverride?: string;
  shapeTextOverrides?: Record<number, ShapeTextOverride>;
}

function fallbackTitle(slideInFile: number, hasPictures: boolean): string {
  return hasPictures ? `第 ${slideInFile} 页` : `幻灯片 ${slideInFile}`;
}

function partContentType(pkg: OpenPackage, name: string): string | undefined {
  const types = pkg.text(CONTENT_TYPES_PART);
  if (types === undefined) return undefined;
  const override = overrideFor(types, name);
  if (override) return override.contentType;
  return parseDefaults(types).get(name.slice(name.lastIndexOf('.') + 1).toLowerCase());
}

function pictureHandle(pkg: OpenPackage, mediaPath: string): string {
  return imageHandles().create(pkg.bytes(mediaPath)!, pictureType(mediaPath));
}

export interface DetailOptions {
  readonly sourceFile?: string;
  readonly sourceItemId?: string;
}

export function summariseSlides(pkg: OpenPackage, options: DetailOptions = {}): SlideEntry[] {
  let paths = listSlides(pkg).map((s) => s.slidePath);
  if (!paths.length) paths = slidePartNames(pkg);
  return paths.map((slidePath, position) => {
    const xml = pkg.text(slidePath) ?? '';
    const rels = parseRelationships(pkg.text(relsPartName(slidePath)));
    const targetOf = (id: string) => {
      const rel = rels.find((r) => r.id === id && r.idBeforeTarget && !r.external);
      return rel ? resolveTarget(slidePath, rel.target) : undefined;
    };
    const isPicture = (path: string | undefined): path is string =>
      !!path && pkg.has(path) && isPicturePart(path, partContentType(pkg, path));
    const slideInFile = slideNumber(slidePath);
    const textLines = extractTexts(xml);

    const background = readBackground(xml);
    const entryBackground: Pick<
      SlideEntry,
      'backgroundKind' | 'backgroundColor' | 'backgroundMediaPath' | 'backgroundPreviewUrl'
    > = {
      backgroundKind: 'none',
    };
    if (background.kind === 'solid')
      Object.assign(entryBackground, { backgroundKind: 'solid', backgroundColor: background.color });
    else if (background.kind === 'image') {
      const mediaPath = targetOf(background.embedId!);
      if (mediaPath) {
        entryBackground.backgroundKind = 'image';
        entryBackground.backgroundMediaPath = mediaPath;
        if (isPicture(mediaPath)) entryBackground.backgroundPreviewUrl = pictureHandle(pkg, mediaPath);
      }
    }

    const media: string[] = [];
    for (const id of pictureEmbedIds(xml)) {
      const path = targetOf(id);
      if (isPicture(path) && !media.includes(path)) media.push(path);
    }
    const bgHasEmbed = /\sr:embed="/.test(findElement(xml, 'p:bg')?.text ?? '');
    if (!media.length && !bgHasEmbed) {
      for (const r of rels) {
        if (!r.idTypeTargetOrder || r.external || !isRelType(r.type, 'officeDocument/2006/relationships/image'))
          continue;
        const path = resolveTarget(slidePath, r.target);
        if (pkg.has(path) && !media.includes(path)) media.push(path);
      }
    }
    const imageUrls = media.map((path) => pictureHandle(pkg, path));
    return {
      index: position + 1,
      slideInFile,
      slidePath,
      sourceFile: options.sourceFile || pkg.name || DEFAULT_PACKAGE_NAME,
      ...(options.sourceItemId !== undefined ? { sourceItemId: options.sourceItemId } : {}),
      title: textLines[0] ?? fallbackTitle(slideInFile, media.length > 0),
      snippet: textLines.slice(1).join('\n'),
      textLines,
      imageUrls,
      imageMediaPaths: media,
      ...entryBackground,
      editable: textLines.length > 0 || media.length > 0 || entryBackground.backgroundKind !== 'none',
    };
  });
}

export async function parsePptxSlidesDetailed(source: PptxSource, options: DetailOptions = {}): Promise<SlideEntry[]> {
  return summariseSlides(await OpenPackage.open(source), options);
}

export function reindexSlides<T extends { index: number }>(entries: readonly T[]): T[] {
  return entries.map((e, i) => ({ ...e, index: i + 1 }));
}

export function slideIdentity(entry: SlideEntry): string {
  const item = entry.sourceItemId || 'local';
  if (entry.isNew && entry.clientId) return `new:${entry.clientId}`;
  if (entry.isNew) return `new:${item}:${entry.duplicateFromPath ?? ''}:${entry.index}`;
  return `${item}:${entry.slidePath}`;
}

function randomId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `${Date.now().toString(16)}-${Math.random().toString(16).slice(2)}`;
}

export function createSlidePlaceholder(
  source: SlideEntry,
  options: { blank?: boolean; insertAfterPath?: string | null } = {},
): SlideEntry {
  const common = {
    index: 0,
    slideInFile: 0,
    slidePath: '',
    isNew: true,
    clientId: randomId(),
    duplicateFromPath: source.slidePath || source.duplicateFromPath || '',
    ...('insertAfterPath' in options ? { insertAfterPath: options.insertAfterPath } : {}),
    blank: options.blank,
    sourceFile: source.sourceFile,
    ...(source.sourceItemId !== undefined ? { sourceItemId: source.sourceItemId } : {}),
  };
  if (options.blank) {
    return {
      ...common,
      title: '新幻灯片',
      snippet: '',
      textLines: [],
      imageUrls: [],
      imageMediaPaths: [],
      backgroundKind: 'none',
      editable: true,
    };
  }
  return {
    ...common,
    title: `${source.title}（副本）`,
    snippet: source.snippet,
    textLines: [...source.textLines],
    imageUrls: [...source.imageUrls],
    imageMediaPaths: [...source.imageMediaPaths],
    backgroundKind: source.backgroundKind,
    backgroundColor: source.backgroundColor,
    backgroundMediaPath: source.backgroundMediaPath,
    backgroundPreviewUrl: source.backgroundPreviewUrl,
    editable: source.editable,
  };
}

export function slidesStructureEqual(a: readonly SlideEntry[], b: readonly SlideEntry[]): boolean {
  return a.length === b.length && a.every((e, i) => slideIdentity(e) === slideIdentity(b[i]));
}

function sameBlob(x: Blob | undefined, y: Blob | undefined): boolean {
  if (!x || !y) return !x && !y;
  return x.size === y.size && x.type === y.type;
}

function sameKeys(x: object | undefined, y: object | undefined): boolean {
  const kx = Object.keys(x ?? {}).sort();
  const ky = Object.keys(y ?? {}).sort();
  return kx.length === ky.length && kx.every((k, i) => k === ky[i]);
}

export function slidesContentEqual(a: readonly SlideEntry[], b: readonly SlideEntry[]): boolean {
  if (!slidesStructureEqual(a, b)) return false;
  return a.every((x, i) => {
    const y = b[i];
    if (x.title !== y.title || x.snippet !== y.snippet || x.backgroundKind !== y.backgroundKind) return false;
    if ((x.backgroundColor ?? '') !== (y.backgroundColor ?? '')) return false;
    if (!sameBlob(x.backgroundReplacement, y.backgroundReplacement)) return false;
    if (!sameKeys(x.imageReplacements, y.imageReplacements)) return false;
    for (const key of Object.keys(x.imageReplacements ?? {})) {
      if (!sameBlob(x.imageReplacements![key], y.imageReplacements![key])) return false;
    }
    if ((x.slideXmlOverride ?? '') !== (y.slideXmlOverride ?? '')) return false;
    if (!sameKeys(x.shapeTextOverrides, y.shapeTextOverrides)) return false;
    return Object.keys(x.shapeTextOverrides ?? {}).every((k) =>
      overridesEqual(x.shapeTextOverrides![Number(k)], y.shapeTextOverrides![Number(k)]),
    );
  });
}

export function slideDisplayImageUrl(entry: SlideEntry, position: number): string {
  const mediaPath = entry.imageMediaPaths[position];
  const preview = mediaPath !== undefined ? entry.imagePreviewUrls?.[mediaPath] : undefined;
  return preview || entry.imageUrls[position] || '';
}

export function revokeSlideUrls(entries: readonly SlideEntry[]): void {
  const { revoke } = imageHandles();
  for (const e of entries) {
    for (const url of e.imageUrls) revoke(url);
    for (const url of Object.values(e.imagePreviewUrls ?? {})) revoke(url);
    if (e.backgroundPreviewUrl) revoke(e.backgroundPreviewUrl);
  }
}
