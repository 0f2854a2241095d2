// `[Content_Types].xml`: overrides per part and defaults per extension.
import { attr, findElements, insertBeforeEndTag, splice } from './xml';

export const CONTENT_TYPES_PART = '[Content_Types].xml';
export const SLIDE_CONTENT_TYPE = 'application/vnd.openxmlformats-officedocument.presentationml.slide+xml';

export interface Override {
  readonly partName: string;
  readonly contentType: string;
  readonly start: number;
  readonly end: number;
}

export function parseOverrides(xml: string): Override[] {
  return findElements(xml, 'Override').map((found) => ({
    partName: attr(found.text, 'PartName') ?? '',
    contentType: attr(found.text, 'ContentType') ?? '',
    start: found.start,
    end: found.end,
  }));
}

export function parseDefaults(xml: string): Map<string, string> {
  const defaults = new Map<string, string>();
  for (const found of findElements(xml, 'Default')) {
    const ext = attr(found.text, 'Extension');
    if (ext) defaults.set(ext.toLowerCase(), attr(found.text, 'ContentType') ?? '');
  }
  return defaults;
}

/** The override content type of a part name (without the leading slash), case-insensitive. */
export function overrideFor(xml: string, partName: string): Override | undefined {
  const wanted = `/${partName}`.toLowerCase();
  return parseOverrides(xml).find((o) => o.partName.toLowerCase() === wanted);
}

export function addOverride(xml: string, partName: string, contentType: string): string {
  if (overrideFor(xml, partName)) return xml;
  return insertBeforeEndTag(xml, '</Types>', `<Override PartName="/${partName}" ContentType="${contentType}"/>`);
}

/** Removes every override of a part name (without the leading slash), case-insensitive. */
export function removeOverride(xml: string, partName: string): string {
  const wanted = `/${partName}`.toLowerCase();
  const found = parseOverrides(xml).filter((o) => o.partName.toLowerCase() === wanted);
  for (let i = found.length - 1; i >= 0; i--) xml = splice(xml, found[i], '');
  return xml;
}

/** Adds a Default before the first Override (or before the end tag when there is none). */
export function addDefault(xml: string, extension: string, contentType: string): string {
  if (parseDefaults(xml).has(extension.toLowerCase())) return xml;
  const element = `<Default Extension="${extension}" ContentType="${contentType}"/>`;
  const at = xml.indexOf('<Override');
  return at < 0 ? insertBeforeEndTag(xml, '</Types>', element) : xml.slice(0, at) + element + xml.slice(at);
}
