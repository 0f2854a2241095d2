// Text-level helpers for editing XML parts by their literal tags. Parts are never parsed into
// a tree: an edit replaces exactly the stretch it needs and leaves every other byte alone.

export function escapeXml(text: string): string {
  return text.replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
}

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

export function decodeEntities(text: string): string {
  return text.replace(/&(amp|lt|gt|quot|apos);/g, (_, name: string) => ENTITIES[name]);
}

const patterns = new Map<string, RegExp>();

/** Compiled once per pattern text: attribute lookups run for every element of large parts. */
function pattern(source: string, flags = ''): RegExp {
  const key = `${flags}/${source}`;
  let re = patterns.get(key);
  if (!re) patterns.set(key, (re = new RegExp(source, flags)));
  return re;
}

function quoted(name: string): string {
  return name.replace(/[.:]/g, '\\$&');
}

/** One compiled pattern per attribute name and kind, found without building its text again. */
function attributePattern(cache: Map<string, RegExp>, name: string, source: (quotedName: string) => string): RegExp {
  let re = cache.get(name);
  if (!re) cache.set(name, (re = new RegExp(source(quoted(name)))));
  return re;
}

const valuePatterns = new Map<string, RegExp>();
const positionPatterns = new Map<string, RegExp>();

/** Value of an attribute in a start tag, or undefined. */
export function attr(tag: string, name: string): string | undefined {
  const m = attributePattern(valuePatterns, name, (q) => `\\s${q}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(tag);
  return m ? (m[1] ?? m[2]) : undefined;
}

/** Position of an attribute in a start tag (-1 when absent), for the order-sensitive forms. */
export function attrIndex(tag: string, name: string): number {
  const m = attributePattern(positionPatterns, name, (q) => `\\s${q}\\s*=`).exec(tag);
  return m ? m.index : -1;
}

/** Replaces an attribute's value, or inserts the attribute before the end of the start tag. */
export function setAttr(tag: string, name: string, value: string): string {
  const re = pattern(`(\\s${quoted(name)}\\s*=\\s*)(?:"[^"]*"|'[^']*')`);
  if (re.test(tag)) return tag.replace(re, (_, head: string) => `${head}"${value}"`);
  return tag.replace(/\s*(\/?>)$/, (_, close: string) => ` ${name}="${value}"${close}`);
}

export interface Found {
  /** The matched text. */
  readonly text: string;
  readonly start: number;
  readonly end: number;
}

/**
 * Every element with this exact qualified name, start tag to matching end tag (or the
 * self-closing tag). Nesting of the same name is not expected in the parts we edit.
 */
export function findElements(xml: string, qname: string, from = 0, to = xml.length): Found[] {
  const result: Found[] = [];
  const open = new RegExp(`<${quoted(qname)}(?=[\\s/>])[^>]*>`, 'g');
  const close = `</${qname}>`;
  open.lastIndex = from;
  let m: RegExpExecArray | null;
  while ((m = open.exec(xml)) && m.index < to) {
    const start = m.index;
    let end: number;
    if (m[0].endsWith('/>')) end = start + m[0].length;
    else {
      const at = xml.indexOf(close, open.lastIndex);
      if (at < 0 || at >= to) break;
      end = at + close.length;
    }
    result.push({ text: xml.slice(start, end), start, end });
    open.lastIndex = end;
  }
  return result;
}

export function findElement(xml: string, qname: string, from = 0, to = xml.length): Found | undefined {
  return findElements(xml, qname, from, to)[0];
}

export function splice(xml: string, found: { start: number; end: number }, replacement: string): string {
  return xml.slice(0, found.start) + replacement + xml.slice(found.end);
}

/** Inserts before the last occurrence of an end tag, or appends when it is missing. */
export function insertBeforeEndTag(xml: string, endTag: string, insertion: string): string {
  const at = xml.lastIndexOf(endTag);
  return at < 0 ? xml + insertion : xml.slice(0, at) + insertion + xml.slice(at);
}
