// Element addressing for the slide editor: the shape tree's elements found by id, their boxes
// read and written, all as text so every other byte of the slide stays as it was.
import { attr, findElement, readSldSz } from '../presentation';
import type { SlideSize } from './model';

export const ELEMENT_TAGS = ['p:sp', 'p:pic', 'p:graphicFrame', 'p:grpSp', 'p:cxnSp'] as const;
export type ElementTag = (typeof ELEMENT_TAGS)[number];

export interface SlideElement {
  readonly tag: ElementTag;
  readonly id: number;
  readonly name: string;
  readonly start: number;
  readonly end: number;
  readonly xml: string;
}

const TAG = /<(\/?)(p:sp|p:pic|p:graphicFrame|p:grpSp|p:cxnSp)(?=[\s>/])[^>]*>/g;

interface Span {
  readonly tag: ElementTag;
  readonly start: number;
  readonly end: number;
  readonly depth: number;
}

/** Every element of the five kinds with its extent; nesting is followed by counting tags. */
function scan(xml: string): Span[] {
  const spans: Span[] = [];
  const open: { tag: ElementTag; start: number }[] = [];
  for (const m of xml.matchAll(TAG)) {
    const tag = m[2] as ElementTag;
    if (m[1]) {
      // Closes the innermost open element of the same name.
      for (let i = open.length - 1; i >= 0; i--) {
        if (open[i].tag !== tag) continue;
        spans.push({ tag, start: open[i].start, end: m.index + m[0].length, depth: i });
        open.splice(i);
        break;
      }
    } else if (m[0].endsWith('/>')) {
      spans.push({ tag, start: m.index, end: m.index + m[0].length, depth: open.length });
    } else open.push({ tag, start: m.index });
  }
  return spans.sort((a, b) => a.start - b.start);
}

function describe(xml: string, span: Span): SlideElement {
  const text = xml.slice(span.start, span.end);
  const cNvPr = /<p:cNvPr(?=[\s/>])[^>]*>/.exec(text)?.[0] ?? '';
  return {
    tag: span.tag,
    id: Number(attr(cNvPr, 'id')),
    name: attr(cNvPr, 'name') ?? '',
    start: span.start,
    end: span.end,
    xml: text,
  };
}

/** The top-level elements of `p:spTree`. */
export function listElements(slideXml: string): SlideElement[] {
  return scan(slideXml)
    .filter((s) => s.depth === 0)
    .map((s) => describe(slideXml, s));
}

/** The innermost element that encloses the `p:cNvPr` with this id, nested ones included. */
export function findElementById(slideXml: string, id: number): SlideElement | undefined {
  const cNvPr = [...slideXml.matchAll(/<p:cNvPr(?=[\s/>])[^>]*>/g)].find((m) => Number(attr(m[0], 'id')) === id);
  if (!cNvPr) return undefined;
  const at = cNvPr.index;
  const enclosing = scan(slideXml).filter((s) => s.start < at && s.end > at);
  const innermost = enclosing.reduce<Span | undefined>((a, s) => (!a || s.start > a.start ? s : a), undefined);
  return innermost && describe(slideXml, innermost);
}

export function replaceElement(slideXml: string, element: SlideElement, newXml: string): string {
  return slideXml.slice(0, element.start) + newXml + slideXml.slice(element.end);
}

export function removeElement(slideXml: string, element: SlideElement): string {
  return replaceElement(slideXml, element, '');
}

export function appendElement(slideXml: string, elementXml: string): string {
  const at = slideXml.lastIndexOf('</p:spTree>');
  return at < 0 ? slideXml : slideXml.slice(0, at) + elementXml + slideXml.slice(at);
}

/** The largest `p:cNvPr` id plus 1; 2 when there is none. */
export function nextElementId(slideXml: string): number {
  let max = 1;
  for (const m of slideXml.matchAll(/<p:cNvPr(?=[\s/>])[^>]*>/g)) {
    const id = Number(attr(m[0], 'id'));
    if (Number.isFinite(id)) max = Math.max(max, id);
  }
  return max + 1;
}

export interface EmuBox {
  readonly x: number;
  readonly y: number;
  readonly cx: number;
  readonly cy: number;
}

const OFF = /<a:off\b[^>]*>/;
// `a:ext` also names extension elements (`<a:ext uri="…">`); only the one with a size counts.
const EXT = /<a:ext\b(?=[^>]*\scx=)[^>]*>/;

export function readBox(elementXml: string): EmuBox | undefined {
  const off = OFF.exec(elementXml)?.[0];
  const ext = EXT.exec(elementXml)?.[0];
  if (!off || !ext) return undefined;
  const box = {
    x: Number(attr(off, 'x')),
    y: Number(attr(off, 'y')),
    cx: Number(attr(ext, 'cx')),
    cy: Number(attr(ext, 'cy')),
  };
  return Object.values(box).every(Number.isFinite) ? box : undefined;
}

export function writeBox(elementXml: string, box: EmuBox): string {
  const x = Math.round(box.x);
  const y = Math.round(box.y);
  const cx = Math.max(1, Math.round(box.cx));
  const cy = Math.max(1, Math.round(box.cy));
  if (OFF.test(elementXml) && EXT.test(elementXml)) {
    return elementXml.replace(OFF, `<a:off x="${x}" y="${y}"/>`).replace(EXT, `<a:ext cx="${cx}" cy="${cy}"/>`);
  }
  const xfrm = `<a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm>`;
  const spPr = /<p:spPr(?=[\s/>])[^>]*>/.exec(elementXml);
  if (!spPr) return elementXml;
  const at = spPr.index + spPr[0].length;
  if (spPr[0].endsWith('/>')) {
    const opened = `${spPr[0].replace(/\s*\/>$/, '>')}${xfrm}</p:spPr>`;
    return elementXml.slice(0, spPr.index) + opened + elementXml.slice(at);
  }
  return elementXml.slice(0, at) + xfrm + elementXml.slice(at);
}

export function percentToEmu(percent: number, size: number): number {
  return Math.round((percent / 100) * size);
}

export function parseSlideSize(presentationXml: string | undefined, fallback: SlideSize): SlideSize {
  const tag = presentationXml ? findElement(presentationXml, 'p:sldSz')?.text : undefined;
  const cx = Number(tag ? attr(tag, 'cx') : undefined);
  const cy = Number(tag ? attr(tag, 'cy') : undefined);
  return Number.isFinite(cx) && cx > 0 && Number.isFinite(cy) && cy > 0 ? { cx, cy } : fallback;
}

/** The slide size for the reader: `p:sldSz`, or 16:9 at 9144000 × 5143500. */
export function readerSlideSize(presentationXml: string | undefined): SlideSize {
  return readSldSz(presentationXml);
}

function gcd(a: number, b: number): number {
  while (b) [a, b] = [b, a % b];
  return a;
}

/** CSS aspect ratio of a slide size: `16 / 9` for the default, else the reduced pair. */
export function aspectRatio(size: SlideSize): string {
  if (size.cx === 9144000 && size.cy === 5143500) return '16 / 9';
  const cx = Math.round(size.cx);
  const cy = Math.round(size.cy);
  const g = gcd(cx, cy) || 1;
  return `${cx / g} / ${cy / g}`;
}
