// Merging the slides of small section packages into a deck: slides are copied over template
// slides (or appended after them) and exactly the parts they need are carried over, reusing a
// deck layout and master when they are identical.
import { loadCachedPackage } from './cache';
import { addDefault, addOverride, CONTENT_TYPES_PART, overrideFor, parseDefaults } from './contentTypes';
import { PptxError } from './errors';
import { OpenPackage, type PptxSource } from './package';
import { PRESENTATION_PART, PRESENTATION_RELS } from './presentationXml';
import {
  EMPTY_RELS,
  fileNameOf,
  folderOf,
  isRelType,
  parseRelationships,
  REL_TYPE,
  relationshipXml,
  relativeTarget,
  relsPartName,
  resolveTarget,
} from './rels';
import { deleteSlides, duplicateSlide, listSlides, slidePartNames } from './slides';
import { readSectionMarker, removeSectionMarkers, writeSectionMarker } from './slideXml';
import { findElements, insertBeforeEndTag, splice } from './xml';

const DEFAULT_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  bmp: 'image/bmp',
  tif: 'image/tiff',
  tiff: 'image/tiff',
  svg: 'image/svg+xml',
  emf: 'image/x-emf',
  wmf: 'image/x-wmf',
  wdp: 'image/vnd.ms-photo',
  webp: 'image/webp',
  mp3: 'audio/mpeg',
  m4a: 'audio/mp4',
  wav: 'audio/wav',
  mp4: 'video/mp4',
  mov: 'video/quicktime',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  bin: 'application/vnd.openxmlformats-officedocument.oleObject',
};

const FIRST_MASTER_ID = 2147483648;

/** Shared by all slides merged from one mini package, so that a shared part is copied once. */
export class MergeContext {
  /** Mini part name → the name it received in the base. */
  readonly parts = new Map<string, string>();
  readonly baseXmlCache = new Map<string, string | undefined>();
  private readonly givenOut = new Set<string>();

  constructor(
    readonly base: OpenPackage,
    readonly mini: OpenPackage,
  ) {}

  baseText(name: string): string | undefined {
    if (!this.baseXmlCache.has(name)) this.baseXmlCache.set(name, this.base.text(name));
    return this.baseXmlCache.get(name);
  }

  /** Same folder, trailing digits of the file name dropped, smallest free number from 1. */
  freshName(miniName: string): string {
    const file = fileNameOf(miniName);
    const dot = file.lastIndexOf('.');
    const stem = (dot < 0 ? file : file.slice(0, dot)).replace(/\d+$/, '');
    const ext = dot < 0 ? '' : file.slice(dot);
    let n = 1;
    let name: string;
    do name = `${folderOf(miniName)}${stem}${n++}${ext}`;
    while (this.base.has(name) || this.givenOut.has(name));
    this.givenOut.add(name);
    return name;
  }

  registerContentType(miniName: string, baseName: string): void {
    const baseTypes = this.base.text(CONTENT_TYPES_PART);
    if (baseTypes === undefined) return;
    const miniTypes = this.mini.text(CONTENT_TYPES_PART) ?? '';
    const override = overrideFor(miniTypes, miniName);
    if (override) {
      this.base.setText(CONTENT_TYPES_PART, addOverride(baseTypes, baseName, override.contentType));
      return;
    }
    const ext = baseName.slice(baseName.lastIndexOf('.') + 1).toLowerCase();
    if (parseDefaults(baseTypes).has(ext)) return;
    const type = parseDefaults(miniTypes).get(ext) ?? DEFAULT_TYPES[ext];
    if (type) this.base.setText(CONTENT_TYPES_PART, addDefault(baseTypes, ext, type));
  }

  /** Copies a part (and, recursively, what it relates to) and returns its base name. */
  importPart(miniName: string): string | undefined {
    const mapped = this.parts.get(miniName);
    if (mapped) return mapped;
    const bytes = this.mini.bytes(miniName);
    if (!bytes) return undefined;
    const baseName = this.freshName(miniName);
    this.parts.set(miniName, baseName);
    this.base.setBytes(baseName, bytes);
    this.registerContentType(miniName, baseName);
    this.copyRelationships(miniName, baseName);
    return baseName;
  }

  /** Rewrites the relationships of a copied part for its base name; returns the new rels text. */
  rewriteRelationships(
    miniOwner: string,
    baseOwner: string,
    resolve: (type: string, miniTarget: string) => string | undefined,
  ): string | undefined {
    const xml = this.mini.text(relsPartName(miniOwner));
    if (xml === undefined) return undefined;
    let out = xml;
    const relationships = parseRelationships(xml);
    for (let i = relationships.length - 1; i >= 0; i--) {
      const r = relationships[i];
      if (r.external || !r.target) continue;
      const imported = resolve(r.type, resolveTarget(miniOwner, r.target));
      const replacement = imported ? relationshipXml(r.id, r.type, relativeTarget(baseOwner, imported)) : '';
      out = out.slice(0, r.start) + replacement + out.slice(r.end);
    }
    return out;
  }

  /** `ownLayouts` names the copies of a master's own layouts, which its relationships point at. */
  private copyRelationships(miniOwner: string, baseOwner: string, ownLayouts?: ReadonlyMap<string, string>): void {
    const rels = this.rewriteRelationships(miniOwner, baseOwner, (type, target) => {
      if (isRelType(type, 'slideLayout')) return ownLayouts?.get(target) ?? this.importLayout(target);
      if (isRelType(type, 'slideMaster')) return this.importMaster(target);
      if (isRelType(type, 'slide') || isRelType(type, 'notesSlide')) return undefined;
      return this.importPart(target);
    });
    if (rels !== undefined) this.base.setText(relsPartName(baseOwner), rels);
  }

  private masterOf(pkg: OpenPackage, layout: string): string | undefined {
    const rel = parseRelationships(pkg.text(relsPartName(layout))).find((r) => isRelType(r.type, 'slideMaster'));
    return rel ? resolveTarget(layout, rel.target) : undefined;
  }

  importLayout(miniLayout: string): string | undefined {
    const mapped = this.parts.get(miniLayout);
    if (mapped) return mapped;
    const text = this.mini.text(miniLayout);
    if (text === undefined) return undefined;
    const miniMaster = this.masterOf(this.mini, miniLayout);
    const miniMasterText = miniMaster ? this.mini.text(miniMaster) : undefined;
    const candidates = [
      miniLayout,
      ...this.base.names().filter((n) => /^ppt\/slideLayouts\/slideLayout\d+\.xml$/.test(n)),
    ];
    for (const candidate of candidates) {
      if (this.baseText(candidate) !== text) continue;
      const baseMaster = this.masterOf(this.base, candidate);
      if (baseMaster && this.baseText(baseMaster) === miniMasterText) {
        this.parts.set(miniLayout, candidate);
        return candidate;
      }
    }
    if (!miniMaster || miniMasterText === undefined) return undefined;
    this.importMaster(miniMaster);
    // A layout its master does not list is still usable: copy it on its own.
    return this.parts.get(miniLayout) ?? this.importPart(miniLayout);
  }

  importMaster(miniMaster: string): string | undefined {
    const mapped = this.parts.get(miniMaster);
    if (mapped) return mapped;
    const text = this.mini.text(miniMaster);
    if (text === undefined) return undefined;
    const masterName = this.freshName(miniMaster);
    this.parts.set(miniMaster, masterName);
    // Every layout the master lists gets a copy of its own, even one already mapped onto a deck
    // layout for an earlier slide: that layout belongs to the deck's master, and a layout listed
    // by two masters makes office suites repair the file.
    const layouts = new Map<string, string>();
    for (const r of parseRelationships(this.mini.text(relsPartName(miniMaster)))) {
      const layout = resolveTarget(miniMaster, r.target);
      if (r.external || !isRelType(r.type, 'slideLayout') || !this.mini.has(layout) || layouts.has(layout)) continue;
      layouts.set(layout, this.freshName(layout));
      if (!this.parts.has(layout)) this.parts.set(layout, layouts.get(layout)!);
    }

    let nextId = this.largestMasterOrLayoutId();
    const masterXml = text.replace(/(<p:sldLayoutId\b[^>]*\sid=")(\d+)"/g, (_, head: string) => `${head}${++nextId}"`);
    this.base.setText(masterName, masterXml);
    this.registerContentType(miniMaster, masterName);
    this.copyRelationships(miniMaster, masterName, layouts);
    for (const [layout, baseLayout] of layouts) {
      this.base.setBytes(baseLayout, this.mini.bytes(layout)!);
      this.registerContentType(layout, baseLayout);
      this.copyRelationships(layout, baseLayout);
    }
    this.registerMaster(masterName, nextId + 1);
    return masterName;
  }

  private largestMasterOrLayoutId(): number {
    let max = FIRST_MASTER_ID;
    const masters = this.base.names().filter((n) => /^ppt\/slideMasters\/slideMaster\d+\.xml$/.test(n));
    for (const name of [PRESENTATION_PART, ...masters]) {
      for (const m of (this.base.text(name) ?? '').matchAll(/<p:sld(?:Master|Layout)Id\b[^>]*\sid="(\d+)"/g)) {
        max = Math.max(max, Number(m[1]));
      }
    }
    return max;
  }

  private registerMaster(masterName: string, id: number): void {
    let rels = this.base.text(PRESENTATION_RELS) ?? EMPTY_RELS;
    const taken = new Set(parseRelationships(rels).map((r) => r.id));
    let n = taken.size + 1;
    while (taken.has(`rId${n}`)) n++;
    const relId = `rId${n}`;
    rels = insertBeforeEndTag(
      rels,
      '</Relationships>',
      relationshipXml(relId, REL_TYPE.slideMaster, relativeTarget(PRESENTATION_PART, masterName)),
    );
    this.base.setText(PRESENTATION_RELS, rels);
    const presentation = this.base.text(PRESENTATION_PART)!;
    const element = `<p:sldMasterId id="${id}" r:id="${relId}"/>`;
    const list = findElements(presentation, 'p:sldMasterIdLst')[0];
    let next: string;
    if (!list)
      next = presentation.replace(/(<p:presentation\b[^>]*>)/, `$1<p:sldMasterIdLst>${element}</p:sldMasterIdLst>`);
    else if (list.text.endsWith('/>'))
      next = splice(presentation, list, `<p:sldMasterIdLst>${element}</p:sldMasterIdLst>`);
    else next = insertBeforeEndTag(presentation, '</p:sldMasterIdLst>', element);
    this.base.setText(PRESENTATION_PART, next);
  }

  /** Copies one mini slide over the base slide at `targetPath`. */
  importSlide(miniSlide: string, targetPath: string): void {
    const rels = this.rewriteRelationships(miniSlide, targetPath, (type, target) => {
      if (isRelType(type, 'slideLayout')) return this.importLayout(target);
      if (isRelType(type, 'notesSlide')) return undefined;
      if (isRelType(type, 'slide')) return targetPath;
      return this.importPart(target);
    });
    if (rels !== undefined) this.base.setText(relsPartName(targetPath), rels);
    const marker = readSectionMarker(this.base.text(targetPath) ?? '');
    let xml = removeSectionMarkers(this.mini.text(miniSlide) ?? '');
    if (marker) xml = writeSectionMarker(xml, marker);
    this.base.setText(targetPath, xml);
  }
}

async function openAfresh(source: PptxSource): Promise<OpenPackage> {
  return OpenPackage.open(source);
}

function validNumbers(numbers: readonly number[]): number[] {
  return numbers.filter((n) => Number.isFinite(n) && n >= 1).map((n) => Math.floor(n));
}

function mergeInto(base: OpenPackage, mini: OpenPackage, slideNumbers: readonly number[], appendAfter: boolean): void {
  const miniSlides = listSlides(mini).map((s) => s.slidePath);
  // A number given twice names one slide: overwriting or deleting it twice would corrupt the deck.
  const group = [...new Set(slideNumbers.map((n) => `ppt/slides/slide${n}.xml`))].filter((path) => base.has(path));
  if (!miniSlides.length || !group.length) return;
  const context = new MergeContext(base, mini);
  if (appendAfter) {
    let anchor = group[group.length - 1];
    for (const miniSlide of miniSlides) {
      const copy = duplicateSlide(base, anchor, { insertAfterPath: anchor });
      context.importSlide(miniSlide, copy);
      anchor = copy;
    }
    return;
  }
  let previous = '';
  miniSlides.forEach((miniSlide, i) => {
    const target = i < group.length ? group[i] : duplicateSlide(base, previous, { insertAfterPath: previous });
    context.importSlide(miniSlide, target);
    previous = target;
  });
  if (miniSlides.length < group.length) deleteSlides(base, group.slice(miniSlides.length));
}

export async function mergeMiniPresentation(
  base: PptxSource,
  mini: PptxSource,
  slideNumbers: readonly number[],
  options: { appendAfter?: boolean } = {},
): Promise<Uint8Array> {
  const numbers = validNumbers(slideNumbers);
  if (!numbers.length) return (await openAfresh(base)).toBytes();
  const pkg = await openAfresh(base);
  mergeInto(pkg, await openAfresh(mini), numbers, !!options.appendAfter);
  return pkg.toBytes();
}

export interface MergeEntry {
  readonly slideInFiles: readonly number[];
  readonly miniPptx: PptxSource;
  readonly appendAfter?: boolean;
}

export async function applyMiniPresentations(base: PptxSource, entries: readonly MergeEntry[]): Promise<Uint8Array> {
  const pkg = await openAfresh(base);
  for (const entry of entries) {
    const numbers = validNumbers(entry.slideInFiles);
    if (numbers.length) mergeInto(pkg, await openAfresh(entry.miniPptx), numbers, !!entry.appendAfter);
  }
  return pkg.toBytes();
}

export async function extractSlidesByIndex(source: PptxSource, positions: readonly number[]): Promise<Uint8Array> {
  const wanted = new Set(validNumbers(positions));
  if (!wanted.size) throw new PptxError('invalid_slides');
  const pkg = await openAfresh(source);
  const slides = listSlides(pkg);
  const kept = slides.filter((s) => wanted.has(s.index));
  if (!kept.length) throw new PptxError('slides_not_found');
  deleteSlides(
    pkg,
    slides.filter((s) => !wanted.has(s.index)).map((s) => s.slidePath),
  );
  return pkg.toBytes();
}

export async function extractSlidesBySlideInFile(source: PptxSource, numbers: readonly number[]): Promise<Uint8Array> {
  const wanted = new Set(validNumbers(numbers));
  if (!wanted.size) throw new PptxError('invalid_slides');
  const slides = listSlides(await openAfresh(source));
  const positions = slides.filter((s) => wanted.has(s.slideInFile)).map((s) => s.index);
  if (!positions.length) throw new PptxError('slides_not_found');
  return extractSlidesByIndex(source, positions);
}

const NON_TAG = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[[\s\S]*?\]\]>|<![^>]*>/g;
const TAG = /<(\/?)([A-Za-z_][\w.:-]*)((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>/y;

/** Whether every tag of an XML text is closed in order. */
export function tagsBalanced(xml: string): boolean {
  const text = xml.replace(NON_TAG, '');
  const open: string[] = [];
  let at = text.indexOf('<');
  while (at >= 0) {
    TAG.lastIndex = at;
    const m = TAG.exec(text);
    // A '<' that starts no tag cannot occur in well-formed XML.
    if (!m) return false;
    const [, closing, name, , selfClosing] = m;
    if (closing) {
      if (selfClosing || open.pop() !== name) return false;
    } else if (!selfClosing) open.push(name);
    at = text.indexOf('<', TAG.lastIndex);
  }
  return open.length === 0;
}

export async function isWellFormedPresentation(source: PptxSource): Promise<boolean> {
  try {
    const pkg = await loadCachedPackage(source);
    const slides = slidePartNames(pkg);
    return slides.length > 0 && slides.every((name) => tagsBalanced(pkg.text(name) ?? ''));
  } catch {
    return false;
  }
}
