// `ppt/presentation.xml`: the slide id list (`p:sldIdLst`), the slide size and master ids.
import { attr, attrIndex, findElement, findElements, splice } from './xml';

export const PRESENTATION_PART = 'ppt/presentation.xml';
export const PRESENTATION_RELS = 'ppt/_rels/presentation.xml.rels';

export interface SldId {
  readonly id: string;
  readonly rid: string;
  readonly idBeforeRid: boolean;
  readonly start: number;
  readonly end: number;
}

export function parseSldIds(xml: string): SldId[] {
  const list = findElement(xml, 'p:sldIdLst');
  if (!list) return [];
  return findElements(xml, 'p:sldId', list.start, list.end).map((found) => {
    const tag = found.text.slice(0, found.text.indexOf('>') + 1);
    const idAt = attrIndex(tag, 'id');
    const ridAt = attrIndex(tag, 'r:id');
    return {
      id: attr(tag, 'id') ?? '',
      rid: attr(tag, 'r:id') ?? '',
      idBeforeRid: idAt >= 0 && ridAt > idAt,
      start: found.start,
      end: found.end,
    };
  });
}

/** Largest existing `p:sldId` id plus 1; 256 for an empty list. */
export function nextSldId(xml: string): number {
  const ids = parseSldIds(xml)
    .map((s) => Number(s.id))
    .filter(Number.isFinite);
  return ids.length ? Math.max(...ids) + 1 : 256;
}

export function sldIdXml(id: number | string, rid: string): string {
  return `<p:sldId id="${id}" r:id="${rid}"/>`;
}

/**
 * Inserts a slide id: first when `afterRid` is null, after the entry of `afterRid` when it is
 * found, at the end otherwise. A presentation without a list gets one after the master list.
 */
export function insertSldId(xml: string, element: string, afterRid: string | null | undefined): string {
  const list = findElement(xml, 'p:sldIdLst');
  if (!list) {
    const masters = xml.indexOf('</p:sldMasterIdLst>');
    const at =
      masters >= 0 ? masters + '</p:sldMasterIdLst>'.length : xml.indexOf('>', xml.indexOf('<p:presentation')) + 1;
    return `${xml.slice(0, at)}<p:sldIdLst>${element}</p:sldIdLst>${xml.slice(at)}`;
  }
  if (list.text.endsWith('/>')) return splice(xml, list, `<p:sldIdLst>${element}</p:sldIdLst>`);
  let at = list.end - '</p:sldIdLst>'.length;
  if (afterRid === null) at = list.start + list.text.indexOf('>') + 1;
  else if (afterRid !== undefined) {
    const anchor = parseSldIds(xml).find((s) => s.rid === afterRid);
    if (anchor) at = anchor.end;
  }
  return xml.slice(0, at) + element + xml.slice(at);
}

export function removeSldIds(xml: string, rid: string): string {
  const found = parseSldIds(xml).filter((s) => s.rid === rid);
  for (let i = found.length - 1; i >= 0; i--) xml = splice(xml, found[i], '');
  return xml;
}

/** Makes the content of `p:sldIdLst` exactly these elements. */
export function replaceSldIdContent(xml: string, elements: string): string {
  const list = findElement(xml, 'p:sldIdLst');
  if (!list) return elements ? insertSldId(xml, elements, undefined) : xml;
  const open = list.text.endsWith('/>') ? '<p:sldIdLst>' : list.text.slice(0, list.text.indexOf('>') + 1);
  return splice(xml, list, `${open}${elements}</p:sldIdLst>`);
}

export const DEFAULT_SLIDE_SIZE = { cx: 9144000, cy: 5143500 } as const;

export function readSldSz(xml: string | undefined): { cx: number; cy: number } {
  const tag = xml ? /<p:sldSz\b[^>]*>/.exec(xml)?.[0] : undefined;
  const read = (name: 'cx' | 'cy') => {
    const value = Number(tag ? attr(tag, name) : undefined);
    return Number.isFinite(value) && value > 0 ? value : DEFAULT_SLIDE_SIZE[name];
  };
  return { cx: read('cx'), cy: read('cy') };
}

/**
 * Keeps the slide sections of the presentation (`p14:sectionLst`) in step with `p:sldIdLst`:
 * every listed slide in exactly one section, sections in their order. A stale or out-of-order
 * section list makes office suites repair the file. A new slide joins the section of the slide
 * before it; a slide moved in front of its section's start joins the section it now follows.
 */
export function syncSectionList(xml: string): string {
  const list = findElement(xml, 'p14:sectionLst');
  if (!list) return xml;
  const sections = findElements(list.text, 'p14:section');
  if (!sections.length) return xml;
  const sectionOf = new Map<string, number>();
  sections.forEach((section, i) => {
    for (const m of section.text.matchAll(/<p14:sldId\s+id="(\d+)"/g)) sectionOf.set(m[1], i);
  });
  const members: string[][] = sections.map(() => []);
  let current = 0;
  for (const { id } of parseSldIds(xml)) {
    const own = sectionOf.get(id);
    if (own !== undefined && own > current) current = own;
    members[current].push(`<p14:sldId id="${id}"/>`);
  }
  let text = list.text;
  for (let i = sections.length - 1; i >= 0; i--) {
    const section = sections[i];
    const ids = findElement(section.text, 'p14:sldIdLst');
    const content = `<p14:sldIdLst>${members[i].join('')}</p14:sldIdLst>`;
    const rebuilt = ids
      ? splice(section.text, ids, content)
      : section.text.replace(/(<p14:section\b[^>]*>)/, `$1${content}`);
    text = text.slice(0, section.start) + rebuilt + text.slice(section.end);
  }
  return splice(xml, list, text);
}
