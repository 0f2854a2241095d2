// Readers for the church decks' authoring rules, built on the engine's own literal-form readers
// so that a rule holds exactly when the fillers and deck operations will find what they need.
// Tests only.
import { checkPackage } from '../checkPackage';
import { CONTENT_TYPES_PART, parseDefaults, parseOverrides } from '../contentTypes';
import type { OpenPackage } from '../package';
import { parseSldIds, PRESENTATION_PART, PRESENTATION_RELS } from '../presentationXml';
import { isRelType, parseRelationships, relsPartName, resolveTarget } from '../rels';
import { listSlides, slidePartNames } from '../slides';
import { applyIndexedTextReplacementsToSlideXml } from '../slideXml';
import { attr, decodeEntities, findElements, type Found } from '../xml';

export const SLIDE_W = 9144000;
export const SLIDE_H = 5143500;

export interface CountedRun {
  readonly index: number;
  readonly text: string;
  /** Offset of the run's text in the slide XML. */
  readonly at: number;
}

const SENTINEL = '\u0001run\u0001';

/** The counted runs of a slide, found by the engine's own run replacement (so the indices agree). */
export function countedRuns(xml: string): CountedRun[] {
  const runs: CountedRun[] = [];
  for (let index = 0; ; index++) {
    const marked = applyIndexedTextReplacementsToSlideXml(xml, [{ textIndex: index, text: SENTINEL }]);
    const at = marked.indexOf(SENTINEL);
    if (at < 0) return runs;
    const tail = marked.length - at - SENTINEL.length;
    runs.push({ index, text: decodeEntities(xml.slice(at, xml.length - tail)), at });
  }
}

const ELEMENTS = ['p:sp', 'p:pic', 'p:graphicFrame'] as const;

/** Every drawn element of a slide (shapes, pictures, frames), in document order. */
export function elements(xml: string): Found[] {
  return ELEMENTS.flatMap((q) => findElements(xml, q)).sort((a, b) => a.start - b.start);
}

export function shapes(xml: string): Found[] {
  return findElements(xml, 'p:sp');
}

export function elementAt(xml: string, at: number): Found | undefined {
  return elements(xml).find((e) => e.start <= at && at < e.end);
}

export function elementById(xml: string, id: number): Found | undefined {
  return elements(xml).find((e) => idOf(e) === id);
}

export function idOf(element: Found): number {
  const tag = /<p:cNvPr\b[^>]*>/.exec(element.text)?.[0];
  return Number(tag ? attr(tag, 'id') : NaN);
}

export function nameOf(element: Found): string {
  const tag = /<p:cNvPr\b[^>]*>/.exec(element.text)?.[0];
  return decodeEntities((tag && attr(tag, 'name')) ?? '');
}

/** The element's text: its `a:t` contents, entities decoded, joined. */
export function textOf(xml: string): string {
  return [...xml.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)].map((m) => decodeEntities(m[1])).join('');
}

export function paragraphTexts(element: Found): string[] {
  return findElements(element.text, 'a:p').map((p) => textOf(p.text));
}

export function shapesWith(xml: string, ...words: string[]): Found[] {
  return shapes(xml).filter((s) => words.every((w) => textOf(s.text).includes(w)));
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly cx: number;
  readonly cy: number;
}

export function boxOf(element: Found): Box | undefined {
  const off = /<a:off\b[^>]*>/.exec(element.text)?.[0];
  const ext = /<a:ext\b[^>]*>/.exec(element.text)?.[0];
  if (!off || !ext) return undefined;
  const n = (tag: string, name: string) => Number(attr(tag, name));
  return { x: n(off, 'x'), y: n(off, 'y'), cx: n(ext, 'cx'), cy: n(ext, 'cy') };
}

/** The solid fill colour of a shape (its `p:spPr`), upper case, or undefined. */
export function fillOf(element: Found): string | undefined {
  const spPr = findElements(element.text, 'p:spPr')[0]?.text ?? '';
  const withoutLine = spPr.replace(/<a:ln\b[\s\S]*?<\/a:ln>/g, '');
  return /<a:solidFill><a:(?:srgbClr|schemeClr) val="([^"]+)"/.exec(withoutLine)?.[1]?.toUpperCase();
}

export function hasFill(element: Found): boolean {
  const spPr = (findElements(element.text, 'p:spPr')[0]?.text ?? '').replace(/<a:ln\b[\s\S]*?<\/a:ln>/g, '');
  return /<a:(solidFill|gradFill|blipFill|pattFill)\b/.test(spPr);
}

export function bodyAttr(element: Found, name: string): string | undefined {
  const tag = /<a:bodyPr\b[^>]*>/.exec(element.text)?.[0];
  return tag ? attr(tag, name) : undefined;
}

/** Relative luminance 0..1 of a six-digit colour. */
export function luminance(hex: string): number {
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The colours a slide's own background is painted with (solid or gradient stops). */
export function backgroundColors(xml: string): string[] {
  const bg = findElements(xml, 'p:bg')[0]?.text ?? '';
  return [...bg.matchAll(/<a:srgbClr val="([0-9A-Fa-f]{6})"/g)].map((m) => m[1].toUpperCase());
}

// --- package-level rules ------------------------------------------------------------------------

/** Typefaces the interface's fallback table draws with a face we ship, plus the fillers' own. */
const ALLOWED_TYPEFACE = /corbel|jhenghei|roboto slab|noto (sans|serif) tc|lato|kai|lexend deca/i;
const RELATIONSHIP_FORM = /^<Relationship Id="[^"]+" Type="[^"]+" Target="[^"]+"(?: TargetMode="External")?\/>$/;
const MEDIA = [
  { ext: /\.png$/i, magic: [0x89, 0x50, 0x4e, 0x47] },
  { ext: /\.jpe?g$/i, magic: [0xff, 0xd8, 0xff] },
];
const SCHEME = ['dk1', 'lt1', 'dk2', 'lt2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6'];
const SCHEME_ALL = [...SCHEME, 'hlink', 'folHlink'];

function firstTarget(pkg: OpenPackage, part: string, kind: string): string | undefined {
  const rel = parseRelationships(pkg.text(relsPartName(part))).find((r) => isRelType(r.type, kind));
  return rel && resolveTarget(part, rel.target);
}

function schemeProblems(theme: string): string[] {
  const problems: string[] = [];
  const color = (name: string) => {
    const el = findElements(theme, `a:${name}`)[0]?.text ?? '';
    return (
      /<a:srgbClr val="([0-9A-Fa-f]{6})"/.exec(el)?.[1] ?? /<a:sysClr\b[^>]*lastClr="([0-9A-Fa-f]{6})"/.exec(el)?.[1]
    );
  };
  for (const name of SCHEME_ALL) if (!color(name)) problems.push(`theme colour ${name} has no srgbClr or lastClr`);
  if (color('lt1')?.toUpperCase() !== 'FFFFFF') problems.push('theme lt1 is not white');
  const dk2 = color('dk2');
  if (!dk2 || luminance(dk2) > 0.25) problems.push('theme dk2 is not dark');
  return problems;
}

function slideProblems(pkg: OpenPackage, path: string): string[] {
  const xml = pkg.text(path)!;
  const problems: string[] = [];
  const say = (what: string) => problems.push(`${path}: ${what}`);
  if (!xml.includes('<p:cSld>')) say('no literal <p:cSld>');
  if (/<p:(sp|pic|graphicFrame)\s/.test(xml)) say('element start tag with attributes');
  for (const m of xml.matchAll(/<a:r[\s>/]/g)) {
    if (!xml.startsWith('<a:r><a:rPr', m.index)) say(`run without a leading a:rPr at ${m.index}`);
  }
  if (!xml.trimEnd().endsWith('</p:sld>')) say('does not end with </p:sld>');
  for (const word of ['<p:timing', 'pelorin-section:', '<p:custDataLst']) {
    if (xml.includes(word)) say(`holds ${word}`);
  }
  const ids = new Set<number>();
  for (const element of elements(xml)) {
    const id = idOf(element);
    if (ids.has(id)) say(`element id ${id} used twice`);
    ids.add(id);
    if (!boxOf(element)) say(`element ${id} has no own a:off/a:ext`);
    const box = boxOf(element);
    const fill = fillOf(element);
    if (box && (fill === 'CFD8DC' || fill === 'BFC7CA')) {
      if (box.cx < 0.9 * SLIDE_W || box.y <= 0.75 * SLIDE_H || box.y + box.cy !== SLIDE_H) {
        say(`footer bar ${id} is not full width at the bottom edge`);
      }
    }
    if (box && fill === '0B5394' && box.y >= 0.2 * SLIDE_H) say(`header bar ${id} is below the top 20 %`);
  }
  const layout = firstTarget(pkg, path, 'slideLayout');
  const master = layout && firstTarget(pkg, layout, 'slideMaster');
  const theme = master && firstTarget(pkg, master, 'theme');
  if (!theme || !pkg.has(theme)) say('theme not reachable through layout and master');
  return problems;
}

/** Every package-level rule the deck operations rely on; one line per problem. */
export function deckProblems(pkg: OpenPackage, slideCount: number): string[] {
  const problems = [...checkPackage(pkg)];
  const presentation = pkg.text(PRESENTATION_PART) ?? '';
  const slides = listSlides(pkg);
  const order = slides.map((s) => s.slideInFile).join();
  const expected = Array.from({ length: slideCount }, (_, i) => i + 1).join();
  if (order !== expected) problems.push(`presentation order ${order} is not the part numbers 1..${slideCount}`);
  if (slidePartNames(pkg).length !== slideCount) problems.push('slide parts other than the listed slides');
  const list = /<p:sldIdLst>([\s\S]*?)<\/p:sldIdLst>/.exec(presentation)?.[1] ?? '';
  if (!/^(<p:sldId id="\d+" r:id="rId\d+"\/>)+$/.test(list)) problems.push('p:sldIdLst is not self-closing id, r:id');
  const sldIds = parseSldIds(presentation).map((s) => s.id);
  if (sldIds.join() !== Array.from({ length: slideCount }, (_, i) => String(256 + i)).join()) {
    problems.push(`slide ids ${sldIds.join()} are not 256 upwards`);
  }
  if (!/<p:sldSz cx="9144000" cy="5143500"/.test(presentation)) problems.push('slide size is not 9144000 x 5143500');
  if (!/<p:sldMasterIdLst>[\s\S]*<\/p:sldMasterIdLst>/.test(presentation)) problems.push('no p:sldMasterIdLst end tag');
  if (/p14:sectionLst|<p:custShowLst/.test(presentation)) problems.push('sections or custom shows');
  const masterIds = [...presentation.matchAll(/<p:sldMasterId id="(\d+)"/g)].map((m) => Number(m[1]));
  const masters = pkg.names().filter((n) => /^ppt\/slideMasters\/[^/]+\.xml$/.test(n));
  const layoutIds = masters.flatMap((m) =>
    [...pkg.text(m)!.matchAll(/<p:sldLayoutId id="(\d+)"/g)].map((x) => Number(x[1])),
  );
  const bigIds = [...masterIds, ...layoutIds];
  if (!bigIds.length || bigIds.some((id) => id < 2 ** 31) || new Set(bigIds).size !== bigIds.length) {
    problems.push(`master and layout ids ${bigIds.join()} are not unique and >= 2^31`);
  }
  for (const rels of pkg.names().filter((n) => n.endsWith('.rels'))) {
    for (const tag of pkg.text(rels)!.match(/<Relationship\b[^>]*>/g) ?? []) {
      if (!RELATIONSHIP_FORM.test(tag)) problems.push(`${rels}: relationship not written Id, Type, Target: ${tag}`);
    }
  }
  for (const r of parseRelationships(pkg.text(PRESENTATION_RELS)).filter((r) => isRelType(r.type, 'slide'))) {
    if (!/^slides\/slide\d+\.xml$/.test(r.target)) problems.push(`slide target ${r.target}`);
  }
  const types = pkg.text(CONTENT_TYPES_PART) ?? '';
  const overrides = new Set(parseOverrides(types).map((o) => o.partName));
  const needOverride = pkg.names().filter((n) => /^ppt\/(slides|slideLayouts|slideMasters|theme)\/[^/]+\.xml$/.test(n));
  for (const part of needOverride)
    if (!overrides.has(`/${part}`)) problems.push(`no content-type override for ${part}`);
  if (!types.includes('<Override') || !types.includes('</Types>'))
    problems.push('content types lack <Override or </Types>');
  const defaults = parseDefaults(types);
  for (const name of pkg.names()) {
    if (/notes|comment|\/tags\//i.test(name)) problems.push(`part ${name} is not maintained by the deck operations`);
    if (!name.startsWith('ppt/media/')) continue;
    const kind = MEDIA.find((m) => m.ext.test(name));
    const bytes = pkg.bytes(name)!;
    if (!kind || !kind.magic.every((b, i) => bytes[i] === b)) problems.push(`${name} is not PNG or JPEG`);
    if (!defaults.has(name.slice(name.lastIndexOf('.') + 1).toLowerCase())) problems.push(`no Default for ${name}`);
  }
  for (const part of pkg.names().filter((n) => /^ppt\/.*\.xml$/.test(n))) {
    for (const m of pkg.text(part)!.matchAll(/typeface="([^"]*)"/g)) {
      const face = m[1];
      if (face && !face.startsWith('+') && !ALLOWED_TYPEFACE.test(face)) problems.push(`${part}: typeface ${face}`);
    }
  }
  const theme = pkg.names().find((n) => /^ppt\/theme\/theme\d+\.xml$/.test(n));
  problems.push(...(theme ? schemeProblems(pkg.text(theme)!) : ['no theme part']));
  for (const s of slides) problems.push(...slideProblems(pkg, s.slidePath));
  return problems;
}

// --- slide roles shared by the template and the separate birthday and theme decks ----------------

/** The announcement filler's title and body boxes (slide 25, its copies, theme slides). */
export function announcementBoxes(xml: string): { titles: Found[]; bodies: Found[] } {
  const tall = (s: Found) => (boxOf(s)?.cy ?? 0) >= 2000000;
  const titles = shapes(xml).filter(
    (s) =>
      (/<p:ph\b[^>]*type="title"/.test(s.text) && boxOf(s) !== undefined) ||
      (bodyAttr(s, 'anchor') === 'b' && !tall(s)),
  );
  const bodies = shapes(xml).filter((s) => bodyAttr(s, 'anchor') === 't' && tall(s));
  return { titles, bodies };
}

const GENERATED_IDS = [...Array.from({ length: 12 }, (_, i) => 12001 + i), 12090, 12091];

/** What the birthday filler needs on slide 24 and on every month's birthday slide. */
export function birthdayProblems(xml: string, month: number): string[] {
  const problems: string[] = [];
  if (!elementById(xml, 399)) problems.push('no names-grid anchor 399');
  const title = `${month}月份生日的家人們`;
  const titles = shapesWith(xml, '生日的家人');
  if (titles.length !== 1 || !textOf(titles[0].text).includes(`❤️${title}❤️`)) {
    problems.push(`title is not one shape with ❤️${title}❤️`);
  }
  for (const other of [...textOf(xml).matchAll(/(\d+)月份生日的家人們/g)]) {
    if (Number(other[1]) !== month) problems.push(`another month ${other[1]} on the slide`);
  }
  if (shapesWith(xml, '我們將在午餐聚會時禱告祝福', '唱生日歌與享用生日蛋糕').length !== 1) {
    problems.push('no footer shape with both blessing sentences');
  }
  for (const id of GENERATED_IDS) if (elementById(xml, id)) problems.push(`id ${id} is taken`);
  if (!findElements(xml, 'p:pic').length) problems.push('no decoration picture');
  return problems;
}
