// Relationship parts (`_rels/*.rels`): reading, target resolution, id allocation and edits.
import { attr, attrIndex, escapeXml, findElements, insertBeforeEndTag } from './xml';

const OFFICE_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
export const REL_TYPE = {
  slide: `${OFFICE_REL}/slide`,
  image: `${OFFICE_REL}/image`,
  slideLayout: `${OFFICE_REL}/slideLayout`,
  slideMaster: `${OFFICE_REL}/slideMaster`,
  notesSlide: `${OFFICE_REL}/notesSlide`,
  hyperlink: `${OFFICE_REL}/hyperlink`,
  theme: `${OFFICE_REL}/theme`,
} as const;

export const EMPTY_RELS =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
  '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>';

export interface Relationship {
  readonly id: string;
  readonly type: string;
  readonly target: string;
  readonly external: boolean;
  /** The literal attribute order matters to a few lookups. */
  readonly idBeforeTarget: boolean;
  readonly idTypeTargetOrder: boolean;
  readonly start: number;
  readonly end: number;
}

export function parseRelationships(xml: string | undefined): Relationship[] {
  if (!xml) return [];
  return findElements(xml, 'Relationship').map((found) => {
    const tag = found.text.slice(0, found.text.indexOf('>') + 1);
    const idAt = attrIndex(tag, 'Id');
    const typeAt = attrIndex(tag, 'Type');
    const targetAt = attrIndex(tag, 'Target');
    return {
      id: attr(tag, 'Id') ?? '',
      type: attr(tag, 'Type') ?? '',
      target: attr(tag, 'Target') ?? '',
      external: attr(tag, 'TargetMode') === 'External',
      idBeforeTarget: idAt >= 0 && targetAt > idAt,
      idTypeTargetOrder: idAt >= 0 && typeAt > idAt && targetAt > typeAt,
      start: found.start,
      end: found.end,
    };
  });
}

/** The relationships part of a part: `<folder>/_rels/<file>.rels`. */
export function relsPartName(partName: string): string {
  const slash = partName.lastIndexOf('/');
  return `${partName.slice(0, slash + 1)}_rels/${partName.slice(slash + 1)}.rels`;
}

export function folderOf(partName: string): string {
  return partName.slice(0, partName.lastIndexOf('/') + 1);
}

export function fileNameOf(partName: string): string {
  return partName.slice(partName.lastIndexOf('/') + 1);
}

/**
 * Resolves a Target against the folder of the owning part: `..` removes a segment, `.` and empty
 * segments are ignored, a leading `/` starts at the package root.
 */
export function resolveTarget(ownerPart: string, target: string): string {
  const base = target.startsWith('/') ? [] : folderOf(ownerPart).split('/');
  const segments: string[] = [];
  for (const segment of [...base, ...target.split('/')]) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') segments.pop();
    else segments.push(segment);
  }
  return segments.join('/');
}

/** The Target that leads from `fromPart` to `toPart`. */
export function relativeTarget(fromPart: string, toPart: string): string {
  const from = folderOf(fromPart).split('/').filter(Boolean);
  const to = toPart.split('/');
  let common = 0;
  while (common < from.length && common < to.length - 1 && from[common] === to[common]) common++;
  return [...from.slice(common).map(() => '..'), ...to.slice(common)].join('/');
}

/** `rId` + (largest N of any Id written rIdN, or 0) + 1. */
export function nextRelId(xml: string | undefined): string {
  let max = 0;
  for (const m of (xml ?? '').matchAll(/\sId="rId(\d+)"/g)) max = Math.max(max, Number(m[1]));
  return `rId${max + 1}`;
}

export function relationshipXml(id: string, type: string, target: string, external = false): string {
  const mode = external ? ' TargetMode="External"' : '';
  return `<Relationship Id="${escapeXml(id)}" Type="${escapeXml(type)}" Target="${escapeXml(target)}"${mode}/>`;
}

export function appendRelationship(xml: string, id: string, type: string, target: string): string {
  return insertBeforeEndTag(xml, '</Relationships>', relationshipXml(id, type, target));
}

/** Whether a relationship's Type ends in the given kind (`/slide`, `/image`, …). */
export function isRelType(type: string, kind: string): boolean {
  return type.endsWith(`/${kind}`);
}

/** A hyperlink relationship to an outside address with the next id; answers the part and the id. */
export function appendHyperlink(xml: string, address: string): { xml: string; id: string } {
  const id = nextRelId(xml);
  return {
    xml: insertBeforeEndTag(xml, '</Relationships>', relationshipXml(id, REL_TYPE.hyperlink, address, true)),
    id,
  };
}
