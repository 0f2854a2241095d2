// Case changes and find-and-replace over the decoded text of each a:t of an element or slide.
import { decodeEntities, escapeXml } from '../../presentation';

export type CaseChange = 'upper' | 'lower' | 'capitalize' | 'sentence' | 'toggle';

function swapCase(c: string): string {
  const upper = c.toUpperCase();
  return c === upper ? c.toLowerCase() : upper;
}

export function changeTextCase(text: string, change: CaseChange): string {
  switch (change) {
    case 'upper':
      return text.toUpperCase();
    case 'lower':
      return text.toLowerCase();
    case 'capitalize':
      return text.replace(/[\p{L}']+/gu, (w) => w.charAt(0).toUpperCase() + w.slice(1).toLowerCase());
    case 'sentence':
      return text
        .toLowerCase()
        .replace(/(^\s*|[.!?]\s+)(\p{Ll})/gu, (_, head: string, c: string) => head + c.toUpperCase());
    case 'toggle':
      return [...text].map(swapCase).join('');
  }
}

const TEXT = /(<a:t(?:\s[^>]*)?>)([\s\S]*?)(<\/a:t>)/g;

/** Every a:t's text, decoded, changed and escaped back. */
export function mapTexts(xml: string, change: (text: string) => string): string {
  return xml.replace(
    TEXT,
    (_, open: string, body: string, close: string) => open + escapeXml(change(decodeEntities(body))) + close,
  );
}

export function applyCaseChange(elementXml: string, change: CaseChange): string {
  return mapTexts(elementXml, (text) => changeTextCase(text, change));
}

function finder(find: string, matchCase: boolean): RegExp {
  return new RegExp(find.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'), matchCase ? 'g' : 'gi');
}

/** Non-overlapping matches, counted in each a:t separately. */
export function countMatches(slideXml: string, find: string, matchCase: boolean): number {
  if (!find) return 0;
  let count = 0;
  for (const m of slideXml.matchAll(TEXT)) count += decodeEntities(m[2]).match(finder(find, matchCase))?.length ?? 0;
  return count;
}

/** Every occurrence replaced by `replacement` taken literally. */
export function replaceAll(slideXml: string, find: string, replacement: string, matchCase: boolean): string {
  if (!find) return slideXml;
  return mapTexts(slideXml, (text) => text.replace(finder(find, matchCase), () => replacement));
}
