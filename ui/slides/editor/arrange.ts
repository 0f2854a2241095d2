// Arranging elements on a slide: stacking order, alignment to the slide, nudging, copies with
// new ids, and the shape's fill and outline written in schema order.
import { attr } from '../../presentation';
import { listElements, nextElementId, readBox, writeBox, type SlideElement } from '../elements';
import type { SlideSize } from '../model';
import { parseProps, removeChildren, putChild, solidFill, writeProps } from './props';

export type Stacking = 'front' | 'back' | 'forward' | 'backward';
export type SlideAlign = 'left' | 'centerH' | 'right' | 'top' | 'middleV' | 'bottom' | 'distributeH' | 'distributeV';

function topLevel(slideXml: string, id: number): { all: SlideElement[]; at: number } {
  const all = listElements(slideXml);
  return { all, at: all.findIndex((e) => e.id === id) };
}

/** Moves the element among the shape tree's top-level elements; the run is written back in place. */
export function orderElement(slideXml: string, id: number, order: Stacking): string {
  const { all, at } = topLevel(slideXml, id);
  if (at < 0) return slideXml;
  const to = {
    front: all.length - 1,
    back: 0,
    forward: Math.min(all.length - 1, at + 1),
    backward: Math.max(0, at - 1),
  }[order];
  if (to === at) return slideXml;
  const reordered = [...all];
  const [moved] = reordered.splice(at, 1);
  reordered.splice(to, 0, moved);
  // Replaced from the last element backwards so earlier offsets stay valid.
  let xml = slideXml;
  for (let i = all.length - 1; i >= 0; i--) xml = xml.slice(0, all[i].start) + reordered[i].xml + xml.slice(all[i].end);
  return xml;
}

export function alignElement(elementXml: string, size: SlideSize, align: SlideAlign): string {
  const box = readBox(elementXml);
  if (!box) return elementXml;
  const x = { left: 0, centerH: (size.cx - box.cx) / 2, right: size.cx - box.cx, distributeH: (size.cx - box.cx) / 2 };
  const y = { top: 0, middleV: (size.cy - box.cy) / 2, bottom: size.cy - box.cy, distributeV: (size.cy - box.cy) / 2 };
  const next = { ...box };
  if (align in x) next.x = x[align as keyof typeof x];
  else next.y = y[align as keyof typeof y];
  return writeBox(elementXml, next);
}

/** Moves by a percentage of the slide, keeping at least half the element on the slide. */
export function moveElement(elementXml: string, size: SlideSize, dxPct: number, dyPct: number): string {
  const box = readBox(elementXml);
  if (!box) return elementXml;
  const clamp = (v: number, extent: number, slide: number) => Math.min(slide - extent / 2, Math.max(-extent / 2, v));
  return writeBox(elementXml, {
    ...box,
    x: clamp(box.x + Math.round((dxPct / 100) * size.cx), box.cx, size.cx),
    y: clamp(box.y + Math.round((dyPct / 100) * size.cy), box.cy, size.cy),
  });
}

const PASTE_OFFSET = 228600;

/**
 * A copy ready to append: every p:cNvPr id renumbered from the slide's next id, the first name
 * marked as a copy and the box offset right and down. Answers the copy and its top id.
 */
export function pastedCopy(slideXml: string, copiedXml: string, copySuffix: string): { xml: string; id: number } {
  let next = nextElementId(slideXml);
  const first = next;
  let named = false;
  let xml = copiedXml.replace(/<p:cNvPr(?=[\s/>])[^>]*>/g, (tag) => {
    let out = tag.replace(/\sid="[^"]*"/, ` id="${next++}"`);
    if (!named) {
      named = true;
      const name = attr(tag, 'name') ?? '';
      out = out.replace(/\sname="[^"]*"/, ` name="${name.replace(/[&<>"]/g, '')} ${copySuffix}"`);
    }
    return out;
  });
  const box = readBox(xml);
  if (box) xml = writeBox(xml, { ...box, x: box.x + PASTE_OFFSET, y: box.y + PASTE_OFFSET });
  return { xml, id: first };
}

export const SPPR_ORDER = [
  'a:xfrm',
  'a:custGeom',
  'a:prstGeom',
  'a:noFill',
  'a:solidFill',
  'a:gradFill',
  'a:blipFill',
  'a:pattFill',
  'a:grpFill',
  'a:ln',
  'a:effectLst',
  'a:effectDag',
  'a:scene3d',
  'a:sp3d',
  'a:extLst',
] as const;

const FILLS = ['a:noFill', 'a:solidFill', 'a:gradFill', 'a:blipFill', 'a:pattFill', 'a:grpFill'];
const SPPR = /<p:spPr(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/p:spPr>)/;

function editSpPr(elementXml: string, edit: (el: ReturnType<typeof parseProps>) => void): string {
  return elementXml.replace(SPPR, (m) => {
    const el = parseProps(m);
    edit(el);
    return writeProps(el, SPPR_ORDER);
  });
}

/** A solid fill of the colour, or none (null). */
export function setShapeFill(elementXml: string, colour: string | null): string {
  return editSpPr(elementXml, (el) => {
    removeChildren(el, FILLS);
    if (colour === null) putChild(el, 'a:noFill', '<a:noFill/>');
    else putChild(el, 'a:solidFill', solidFill(colour));
  });
}

/** The outline keeps its width and its other settings; only its fill changes. */
export function setShapeLine(elementXml: string, colour: string | null): string {
  return editSpPr(elementXml, (el) => {
    const existing = el.children.find((c) => c.name === 'a:ln')?.xml ?? '<a:ln/>';
    const ln = parseProps(existing);
    removeChildren(ln, FILLS);
    ln.children.unshift(
      colour === null ? { name: 'a:noFill', xml: '<a:noFill/>' } : { name: 'a:solidFill', xml: solidFill(colour) },
    );
    putChild(el, 'a:ln', writeProps(ln, []));
  });
}
