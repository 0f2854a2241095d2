// Deck operations on slides: presentation order, duplicate, delete and reorder. Each has an
// in-place form on an opened package and a value form that returns a new package file.
import { addOverride, CONTENT_TYPES_PART, SLIDE_CONTENT_TYPE } from './contentTypes';
import { PptxError } from './errors';
import { OpenPackage, type PptxFile, type PptxSource } from './package';
import {
  insertSldId,
  nextSldId,
  parseSldIds,
  PRESENTATION_PART,
  PRESENTATION_RELS,
  removeSldIds,
  replaceSldIdContent,
  sldIdXml,
  syncSectionList,
} from './presentationXml';
import {
  appendRelationship,
  fileNameOf,
  isRelType,
  nextRelId,
  parseRelationships,
  REL_TYPE,
  relationshipXml,
  relsPartName,
  resolveTarget,
} from './rels';
import { clearSlideTexts, renameRelIds } from './slideXml';

export interface SlideRef {
  readonly index: number;
  readonly slideInFile: number;
  readonly slidePath: string;
}

const SLIDE_PART = /^ppt\/slides\/slide(\d+)\.xml$/;

export function slideNumber(path: string): number {
  const m = /(\d+)\.xml$/.exec(path);
  return m ? Number(m[1]) : 0;
}

/** Every `ppt/slides/slideN.xml` part, sorted by N. */
export function slidePartNames(pkg: OpenPackage): string[] {
  return pkg
    .names()
    .filter((n) => SLIDE_PART.test(n))
    .sort((a, b) => slideNumber(a) - slideNumber(b));
}

function normaliseSlideTarget(target: string): string {
  const t = target.replace(/\\/g, '/');
  if (t.startsWith('ppt/')) return t;
  if (t.startsWith('slides/')) return `ppt/${t}`;
  return `ppt/slides/${t.slice(t.lastIndexOf('/') + 1)}`;
}

export function listSlides(pkg: OpenPackage): SlideRef[] {
  const presentation = pkg.text(PRESENTATION_PART);
  const rels = pkg.text(PRESENTATION_RELS);
  if (presentation === undefined || rels === undefined) throw new PptxError('invalid_pptx');
  const paths = new Map<string, string>();
  // Id-before-Target relationships win over the same Id written the other way round.
  const relationships = parseRelationships(rels).filter((r) => r.target.includes('slide'));
  for (const r of [...relationships].sort((a, b) => Number(b.idBeforeTarget) - Number(a.idBeforeTarget))) {
    if (!paths.has(r.id)) paths.set(r.id, normaliseSlideTarget(r.target));
  }
  const refs: SlideRef[] = [];
  for (const sldId of parseSldIds(presentation)) {
    const path = paths.get(sldId.rid);
    if (path && pkg.has(path)) refs.push({ index: refs.length + 1, slideInFile: slideNumber(path), slidePath: path });
  }
  return refs;
}

export async function listPptxSlidesInPresentationOrder(source: PptxSource): Promise<SlideRef[]> {
  return listSlides(await OpenPackage.open(source));
}

/** The presentation relationship of a slide: Target is its file name, bare or under slides/. */
export function slideRelId(presentationRels: string, slidePath: string): string | undefined {
  const file = fileNameOf(slidePath);
  const targets = new Set([file, `slides/${file}`, `../slides/${file}`, `/${slidePath}`]);
  return parseRelationships(presentationRels).find((r) => targets.has(r.target))?.id;
}

/** ppt/slides/slide(M+1).xml for the largest existing N = M. */
export function nextSlidePath(pkg: OpenPackage): string {
  const numbers = slidePartNames(pkg).map(slideNumber);
  return `ppt/slides/slide${(numbers.length ? Math.max(...numbers) : 0) + 1}.xml`;
}

export interface DuplicateOptions {
  /** Slide the copy follows; absent = end of the deck, null = first. */
  readonly insertAfterPath?: string | null;
  /** Copy without text. */
  readonly blank?: boolean;
}

/** Duplicates a slide inside an opened package and returns the new slide's path. */
export function duplicateSlide(pkg: OpenPackage, slidePath: string, options: DuplicateOptions = {}): string {
  const source = pkg.text(slidePath);
  if (source === undefined) throw new PptxError('slide_not_found');
  let presentation = pkg.text(PRESENTATION_PART);
  let presentationRels = pkg.text(PRESENTATION_RELS);
  if (presentation === undefined || presentationRels === undefined) throw new PptxError('invalid_pptx');
  const newPath = nextSlidePath(pkg);
  let xml = options.blank ? clearSlideTexts(source) : source;

  const sourceRels = pkg.text(relsPartName(slidePath));
  if (sourceRels !== undefined) {
    const renamed = new Map<string, string>();
    let copy = sourceRels;
    // Splice from the end so earlier offsets stay valid.
    const relationships = parseRelationships(sourceRels);
    for (const r of relationships) if (!renamed.has(r.id)) renamed.set(r.id, `rId${9000 + renamed.size + 1}`);
    for (let i = relationships.length - 1; i >= 0; i--) {
      const r = relationships[i];
      // A notes slide belongs to exactly one slide; sharing it makes office suites repair the file.
      const replacement = isRelType(r.type, 'notesSlide')
        ? ''
        : relationshipXml(renamed.get(r.id)!, r.type, r.target, r.external);
      copy = copy.slice(0, r.start) + replacement + copy.slice(r.end);
    }
    xml = renameRelIds(xml, renamed);
    pkg.setText(relsPartName(newPath), copy);
  }
  pkg.setText(newPath, xml);

  const contentTypes = pkg.text(CONTENT_TYPES_PART);
  if (contentTypes !== undefined)
    pkg.setText(CONTENT_TYPES_PART, addOverride(contentTypes, newPath, SLIDE_CONTENT_TYPE));

  const relId = nextRelId(presentationRels);
  presentationRels = appendRelationship(presentationRels, relId, REL_TYPE.slide, `slides/${fileNameOf(newPath)}`);
  let afterRid: string | null | undefined = undefined;
  if (options.insertAfterPath === null) afterRid = null;
  else if (options.insertAfterPath) afterRid = slideRelId(presentationRels, options.insertAfterPath);
  presentation = syncSectionList(insertSldId(presentation, sldIdXml(nextSldId(presentation), relId), afterRid));
  pkg.setText(PRESENTATION_RELS, presentationRels);
  pkg.setText(PRESENTATION_PART, presentation);
  return newPath;
}

export async function duplicateSlideInPptx(
  source: PptxSource,
  slidePath: string,
  options: DuplicateOptions = {},
): Promise<{ file: PptxFile; newSlidePath: string }> {
  const pkg = await OpenPackage.open(source);
  const newSlidePath = duplicateSlide(pkg, slidePath, options);
  return { file: pkg.toFile(), newSlidePath };
}

/** Notes slides whose relationships point back at the given slide. */
function notesSlidesOf(pkg: OpenPackage, slidePath: string): string[] {
  const rels = pkg.text(relsPartName(slidePath));
  return parseRelationships(rels)
    .filter((r) => !r.external && isRelType(r.type, 'notesSlide'))
    .map((r) => resolveTarget(slidePath, r.target))
    .filter((notes) =>
      parseRelationships(pkg.text(relsPartName(notes))).some(
        (back) => isRelType(back.type, 'slide') && resolveTarget(notes, back.target) === slidePath,
      ),
    );
}

export function deleteSlides(pkg: OpenPackage, slidePaths: readonly string[]): void {
  let presentation = pkg.text(PRESENTATION_PART);
  let presentationRels = pkg.text(PRESENTATION_RELS);
  if (presentation === undefined || presentationRels === undefined) throw new PptxError('invalid_pptx');
  for (const path of slidePaths) {
    const relId = slideRelId(presentationRels, path);
    if (relId !== undefined) {
      presentation = removeSldIds(presentation, relId);
      presentationRels = removeRelationshipById(presentationRels, relId);
    }
    // A notes slide left behind would point at a part that no longer exists.
    const removed = pkg.has(path) ? [path, ...notesSlidesOf(pkg, path)] : [];
    for (const part of removed) {
      pkg.remove(part);
      pkg.remove(relsPartName(part));
    }
  }
  pkg.setText(PRESENTATION_PART, syncSectionList(presentation));
  pkg.setText(PRESENTATION_RELS, presentationRels);
}

function removeRelationshipById(xml: string, id: string): string {
  const found = parseRelationships(xml).filter((r) => r.id === id);
  for (let i = found.length - 1; i >= 0; i--) xml = xml.slice(0, found[i].start) + xml.slice(found[i].end);
  return xml;
}

export async function deleteSlidesFromPptx<T extends PptxSource>(
  source: T,
  slidePaths: readonly string[],
): Promise<T | PptxFile> {
  if (!slidePaths.length) return source;
  const pkg = await OpenPackage.open(source);
  deleteSlides(pkg, slidePaths);
  return pkg.toFile();
}

export function reorderSlides(pkg: OpenPackage, slidePaths: readonly string[]): void {
  const presentation = pkg.text(PRESENTATION_PART);
  const presentationRels = pkg.text(PRESENTATION_RELS);
  if (presentation === undefined || presentationRels === undefined) throw new PptxError('invalid_pptx');
  const idByRid = new Map(
    parseSldIds(presentation)
      .filter((s) => s.idBeforeRid)
      .map((s) => [s.rid, s.id]),
  );
  const relationships = parseRelationships(presentationRels).filter((r) => r.idBeforeTarget);
  const elements: string[] = [];
  const used = new Set<string>();
  for (const path of slidePaths) {
    const file = fileNameOf(path);
    const rel = relationships.find((r) => r.target === file || r.target === `slides/${file}`);
    const id = rel && idByRid.get(rel.id);
    // Each slide appears once even if a caller names it twice.
    if (!rel || id === undefined || used.has(rel.id)) continue;
    used.add(rel.id);
    elements.push(sldIdXml(id, rel.id));
  }
  pkg.setText(PRESENTATION_PART, syncSectionList(replaceSldIdContent(presentation, elements.join(''))));
}

export async function reorderSlidesInPptx(source: PptxSource, slidePaths: readonly string[]): Promise<PptxFile> {
  const pkg = await OpenPackage.open(source);
  reorderSlides(pkg, slidePaths);
  return pkg.toFile();
}
