// Shape-level helpers for the fillers: shapes found by id, name or wording, and the few
// geometry and text-body edits the fillers make. Everything works on the literal tags.
import { attr, decodeEntities, findElement, findElements, setAttr, splice, type Found } from '../xml';

export type ShapeKind = 'p:sp' | 'p:pic' | 'p:graphicFrame';
const KINDS: readonly ShapeKind[] = ['p:sp', 'p:pic', 'p:graphicFrame'];

export interface SlideShape extends Found {
  readonly kind: ShapeKind;
}

/** Shapes, pictures and graphic frames of a slide in document order (group members included). */
export function findShapes(xml: string, kinds: readonly ShapeKind[] = KINDS): SlideShape[] {
  return kinds
    .flatMap((kind) => findElements(xml, kind).map((found) => ({ ...found, kind })))
    .sort((a, b) => a.start - b.start);
}

/**
 * Rewrites the shapes an edit returns a new text for (undefined keeps the shape, '' removes
 * it); later shapes are spliced first so earlier offsets stay valid.
 */
export function editShapes(
  xml: string,
  edit: (shape: SlideShape) => string | undefined,
  kinds: readonly ShapeKind[] = KINDS,
): string {
  const shapes = findShapes(xml, kinds);
  for (let i = shapes.length - 1; i >= 0; i--) {
    const next = edit(shapes[i]);
    if (next !== undefined && next !== shapes[i].text) xml = splice(xml, shapes[i], next);
  }
  return xml;
}

function cNvPr(shapeXml: string): string {
  return /<p:cNvPr(?=[\s/>])[^>]*>/.exec(shapeXml)?.[0] ?? '';
}

export function shapeId(shapeXml: string): string | undefined {
  return attr(cNvPr(shapeXml), 'id');
}

export function shapeName(shapeXml: string): string {
  return decodeEntities(attr(cNvPr(shapeXml), 'name') ?? '');
}

/** The shape's texts run after run, entities decoded. */
export function shapeText(shapeXml: string): string {
  let text = '';
  for (const m of shapeXml.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)) text += decodeEntities(m[1]);
  return text;
}

/** Paragraph texts of the shape's text body. */
export function paragraphTexts(shapeXml: string): string[] {
  return findElements(shapeXml, 'a:p').map((p) => shapeText(p.text));
}

export function findShapeById(xml: string, id: number | string): SlideShape | undefined {
  return findShapes(xml).find((s) => shapeId(s.text) === String(id));
}

export interface Point {
  readonly x: number;
  readonly y: number;
}
export interface Extent {
  readonly cx: number;
  readonly cy: number;
}

export function firstOffset(shapeXml: string): Point | undefined {
  const tag = /<a:off\b[^>]*>/.exec(shapeXml)?.[0];
  return tag ? { x: Number(attr(tag, 'x') ?? 0), y: Number(attr(tag, 'y') ?? 0) } : undefined;
}

export function firstExtent(shapeXml: string): Extent | undefined {
  const tag = /<a:ext\s[^>]*\bcx=[^>]*>/.exec(shapeXml)?.[0];
  return tag ? { cx: Number(attr(tag, 'cx') ?? 0), cy: Number(attr(tag, 'cy') ?? 0) } : undefined;
}

export function setFirstOffset(shapeXml: string, point: Partial<Point>): string {
  return shapeXml.replace(/<a:off\b[^>]*>/, (tag) => {
    if (point.x !== undefined) tag = setAttr(tag, 'x', String(point.x));
    if (point.y !== undefined) tag = setAttr(tag, 'y', String(point.y));
    return tag;
  });
}

export function setFirstExtent(shapeXml: string, extent: Partial<Extent>): string {
  return shapeXml.replace(/<a:ext\s[^>]*\bcx=[^>]*>/, (tag) => {
    if (extent.cx !== undefined) tag = setAttr(tag, 'cx', String(extent.cx));
    if (extent.cy !== undefined) tag = setAttr(tag, 'cy', String(extent.cy));
    return tag;
  });
}

export function bodyPr(shapeXml: string): string {
  return /<a:bodyPr\b[^>]*>/.exec(shapeXml)?.[0] ?? '';
}

/** Replaces the shape's first text body; a shape without one is returned unchanged. */
export function replaceTxBody(shapeXml: string, body: string): string {
  const found = findElement(shapeXml, 'p:txBody');
  return found ? splice(shapeXml, found, body) : shapeXml;
}

/** `<a:latin>`, `<a:ea>`, `<a:cs>` and `<a:sym>` naming one typeface. */
export function typefaces(face: string, kinds: readonly string[] = ['latin', 'ea', 'cs', 'sym']): string {
  return kinds.map((k) => `<a:${k} typeface="${face}"/>`).join('');
}

export const fill = (color: string) => `<a:solidFill><a:srgbClr val="${color}"/></a:solidFill>`;
export const schemeFill = (color: string) => `<a:solidFill><a:schemeClr val="${color}"/></a:solidFill>`;

/** Escapes the five XML characters (texts the fillers write may hold apostrophes). */
export function escapeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&${{ '&': 'amp', '<': 'lt', '>': 'gt', '"': 'quot', "'": 'apos' }[c]};`);
}

/** The text element of a run, preserving leading and trailing spaces. */
export function textElement(text: string): string {
  const preserve = /^\s|\s$/.test(text) ? ' xml:space="preserve"' : '';
  return `<a:t${preserve}>${escapeText(text)}</a:t>`;
}

/** Lifts a shape whose first offset is above the slide to its top edge. */
export function lift(shapeXml: string): string {
  const off = firstOffset(shapeXml);
  return off && off.y < 0 ? setFirstOffset(shapeXml, { y: 0 }) : shapeXml;
}
