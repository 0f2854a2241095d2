// The shape tree walked one level at a time: drawable elements and groups in document order,
// alternate content resolved to what it falls back on, and the placement of a group's members
// (`a:chOff`/`a:chExt` mapped onto the group's own box).
import { attr, findElement } from '../presentation';

export interface Transform {
  readonly sx: number;
  readonly sy: number;
  readonly dx: number;
  readonly dy: number;
}

export const IDENTITY: Transform = { sx: 1, sy: 1, dx: 0, dy: 0 };

const TAG = /<(\/?)(p:sp|p:pic|p:graphicFrame|p:cxnSp|p:grpSp|mc:AlternateContent)(?=[\s>/])[^>]*>/g;

export interface Child {
  readonly tag: string;
  readonly text: string;
}

/** The elements directly inside `xml` (the content of a tree or group, its own tags excluded). */
export function childElements(xml: string): Child[] {
  const found: Child[] = [];
  const open: { tag: string; start: number }[] = [];
  for (const m of xml.matchAll(TAG)) {
    const tag = m[2];
    if (!m[1]) {
      if (m[0].endsWith('/>')) continue;
      open.push({ tag, start: m.index });
      continue;
    }
    let i = open.length - 1;
    while (i >= 0 && open[i].tag !== tag) i--;
    if (i < 0) continue;
    const start = open[i].start;
    open.splice(i);
    if (i > 0) continue;
    const text = xml.slice(start, m.index + m[0].length);
    if (tag === 'mc:AlternateContent') found.push(...childElements(alternative(text)));
    else found.push({ tag, text: tag === 'p:grpSp' ? inner(text) : text });
  }
  return found;
}

/** Alternate content: the fallback, which any reader can draw, else the first choice. */
function alternative(xml: string): string {
  const fallback = /<mc:Fallback\b[^>]*>([\s\S]*)<\/mc:Fallback>/.exec(xml)?.[1];
  return fallback ?? /<mc:Choice\b[^>]*>([\s\S]*?)<\/mc:Choice>/.exec(xml)?.[1] ?? '';
}

function inner(element: string): string {
  return element.slice(element.indexOf('>') + 1, element.lastIndexOf('<'));
}

function numbers(tag: string | undefined, a: string, b: string): [number, number] | undefined {
  if (!tag) return undefined;
  const x = Number(attr(tag, a));
  const y = Number(attr(tag, b));
  return Number.isFinite(x) && Number.isFinite(y) ? [x, y] : undefined;
}

/** A group's placement of its members, composed with the placement of the group itself. */
export function groupTransform(groupInner: string, outer: Transform): Transform {
  const own = findElement(groupInner, 'p:grpSpPr')?.text ?? '';
  const xfrm = /<a:xfrm\b[^>]*>([\s\S]*?)<\/a:xfrm>/.exec(own)?.[1];
  if (!xfrm) return outer;
  const off = numbers(/<a:off\b[^>]*>/.exec(xfrm)?.[0], 'x', 'y');
  const ext = numbers(/<a:ext\b[^>]*>/.exec(xfrm)?.[0], 'cx', 'cy');
  const chOff = numbers(/<a:chOff\b[^>]*>/.exec(xfrm)?.[0], 'x', 'y');
  const chExt = numbers(/<a:chExt\b[^>]*>/.exec(xfrm)?.[0], 'cx', 'cy');
  if (!off || !ext || !chOff || !chExt) return outer;
  const sx = chExt[0] > 0 ? ext[0] / chExt[0] : 1;
  const sy = chExt[1] > 0 ? ext[1] / chExt[1] : 1;
  const local = { sx, sy, dx: off[0] - chOff[0] * sx, dy: off[1] - chOff[1] * sy };
  return {
    sx: local.sx * outer.sx,
    sy: local.sy * outer.sy,
    dx: local.dx * outer.sx + outer.dx,
    dy: local.dy * outer.sy + outer.dy,
  };
}
