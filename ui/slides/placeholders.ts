// Placeholder inheritance: a slide's placeholder finds its layout placeholder (by `idx`, then by
// type) and the master's (by type), and takes from them what it does not state itself: its box,
// body properties and list style.
import { attr, findElement, findElements } from '../presentation';

export interface Placeholder {
  readonly type: string;
  readonly idx?: string;
  readonly xml: string;
}

/** The `p:ph` of a shape: type (`body` without one) and index, or undefined. */
export function placeholderOf(shapeXml: string): { type: string; idx?: string } | undefined {
  const nvPr = /<p:nvPr>[\s\S]*?<\/p:nvPr>|<p:nvPr\/>/.exec(shapeXml)?.[0] ?? shapeXml;
  const ph = /<p:ph(?=[\s/>])[^>]*>/.exec(nvPr)?.[0];
  if (!ph) return undefined;
  const idx = attr(ph, 'idx');
  return { type: attr(ph, 'type') ?? 'body', ...(idx !== undefined && { idx }) };
}

/** The placeholders of a layout or master. */
export function placeholdersOf(partXml: string | undefined): Placeholder[] {
  if (!partXml) return [];
  const tree = findElement(partXml, 'p:spTree')?.text ?? '';
  const list: Placeholder[] = [];
  for (const sp of findElements(tree, 'p:sp')) {
    const ph = placeholderOf(sp.text);
    if (ph) list.push({ ...ph, xml: sp.text });
  }
  return list;
}

// Types that stand for one another when the exact type is missing.
const KIN: Record<string, string> = { ctrTitle: 'title', subTitle: 'body', obj: 'body', body: 'body', title: 'title' };

function sameKind(a: string, b: string): boolean {
  return a === b || (KIN[a] !== undefined && KIN[a] === KIN[b]);
}

/** The layout placeholder a slide placeholder inherits from: same index, else same type. */
export function layoutMatch(ph: { type: string; idx?: string }, list: readonly Placeholder[]): Placeholder | undefined {
  if (ph.idx !== undefined) {
    const byIdx = list.find((p) => p.idx === ph.idx);
    if (byIdx) return byIdx;
  }
  return list.find((p) => p.type === ph.type) ?? list.find((p) => sameKind(p.type, ph.type) && ph.idx === undefined);
}

/** The master placeholder a layout placeholder inherits from: the same type, or its kin. */
export function masterMatch(type: string, list: readonly Placeholder[]): Placeholder | undefined {
  return list.find((p) => p.type === type) ?? list.find((p) => sameKind(p.type, type));
}

/** The chain of a slide shape: the shape, its layout placeholder, its master placeholder. */
export function inheritanceChain(
  shapeXml: string,
  layout: readonly Placeholder[],
  master: readonly Placeholder[],
): { type?: string; chain: string[] } {
  const ph = placeholderOf(shapeXml);
  if (!ph) return { chain: [shapeXml] };
  const fromLayout = layoutMatch(ph, layout);
  const fromMaster = masterMatch(fromLayout?.type ?? ph.type, master);
  return {
    type: ph.type,
    chain: [shapeXml, ...(fromLayout ? [fromLayout.xml] : []), ...(fromMaster ? [fromMaster.xml] : [])],
  };
}

/** The start tag of `a:bodyPr` merged along a chain, nearest first, and its autofit element. */
export function mergedBodyPr(chain: readonly string[]): { attributes: string; autofit?: string } {
  const tags: string[] = [];
  let autofit: string | undefined;
  for (const xml of chain) {
    const body = findElement(xml, 'a:bodyPr')?.text;
    if (!body) continue;
    tags.push(/<a:bodyPr\b[^>]*>/.exec(body)?.[0] ?? '');
    autofit ??= /<a:(?:normAutofit|spAutoFit|noAutofit)\b[^>]*>/.exec(body)?.[0];
  }
  // Later (farther) tags first, so nearer attributes win when read with `attr` from the end.
  const attributes = tags
    .reverse()
    .map((t) => t.replace(/^<a:bodyPr|\/?>$/g, ''))
    .join(' ');
  return { attributes: `<a:bodyPr${dedupe(attributes)}>`, ...(autofit && { autofit }) };
}

/** Keeps the last value of each attribute. */
function dedupe(attributes: string): string {
  const values = new Map<string, string>();
  for (const m of attributes.matchAll(/\s([\w:]+)\s*=\s*"([^"]*)"/g)) values.set(m[1], m[2]);
  return [...values].map(([k, v]) => ` ${k}="${v}"`).join('');
}
