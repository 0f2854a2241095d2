// A properties element (a:rPr, a:pPr, a:bodyPr, p:spPr …) taken apart into its attributes and
// its direct children, and written back with the children in the order the file format's
// schema requires. Office suites refuse or "repair" parts whose children are out of order.
import { decodeEntities, escapeXml } from '../../presentation';

export interface Child {
  readonly name: string;
  readonly xml: string;
}

export interface PropsElement {
  readonly name: string;
  attrs: [string, string][];
  children: Child[];
}

const START = /^<([\w:]+)((?:\s+[\w:]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>/;
const ATTR = /([\w:]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;
const TAG = /<(\/?)([\w:]+)[^>]*?(\/?)>/g;

export function parseProps(xml: string): PropsElement {
  const start = START.exec(xml);
  if (!start) throw new Error(`not an element: ${xml.slice(0, 40)}`);
  const attrs: [string, string][] = [...start[2].matchAll(ATTR)].map((m) => [m[1], decodeEntities(m[2] ?? m[3])]);
  const children: Child[] = [];
  if (!start[3]) {
    const inner = xml.slice(start[0].length, xml.lastIndexOf('</'));
    let depth = 0;
    let from = 0;
    let name = '';
    for (const m of inner.matchAll(TAG)) {
      if (m[1]) {
        depth--;
        if (depth === 0) children.push({ name, xml: inner.slice(from, m.index + m[0].length) });
      } else if (m[3]) {
        if (depth === 0) children.push({ name: m[2], xml: m[0] });
      } else {
        if (depth === 0) {
          from = m.index;
          name = m[2];
        }
        depth++;
      }
    }
  }
  return { name: start[1], attrs, children };
}

export function getAttr(el: PropsElement, name: string): string | undefined {
  return el.attrs.find(([n]) => n === name)?.[1];
}

/** Sets (or, with undefined or an empty value, removes) an attribute; new ones go last. */
export function setAttr(el: PropsElement, name: string, value: string | undefined): void {
  const at = el.attrs.findIndex(([n]) => n === name);
  if (value === undefined || value === '') {
    if (at >= 0) el.attrs.splice(at, 1);
  } else if (at >= 0) el.attrs[at] = [name, value];
  else el.attrs.push([name, value]);
}

export function child(el: PropsElement, name: string): Child | undefined {
  return el.children.find((c) => c.name === name);
}

export function removeChildren(el: PropsElement, names: readonly string[]): void {
  el.children = el.children.filter((c) => !names.includes(c.name));
}

/** Replaces the child of that name (or adds it); the order is settled when written. */
export function putChild(el: PropsElement, name: string, xml: string): void {
  removeChildren(el, [name]);
  el.children.push({ name, xml });
}

/** Attributes with values in their order; known children in `order`, unknown ones after. */
export function writeProps(el: PropsElement, order: readonly string[]): string {
  const attrs = el.attrs
    .filter(([, v]) => v !== '')
    .map(([n, v]) => ` ${n}="${escapeXml(v)}"`)
    .join('');
  const rank = (c: Child) => {
    const i = order.indexOf(c.name);
    return i < 0 ? order.length : i;
  };
  const children = el.children
    .map((c, i) => ({ c, i }))
    .sort((a, b) => rank(a.c) - rank(b.c) || a.i - b.i)
    .map(({ c }) => c.xml)
    .join('');
  return children ? `<${el.name}${attrs}>${children}</${el.name}>` : `<${el.name}${attrs}/>`;
}

/** Colours are written as six upper-case hex digits. */
export function hexColour(colour: string): string {
  const hex = colour.replace(/^#/, '').toUpperCase();
  return /^[0-9A-F]{6}$/.test(hex) ? hex : '000000';
}

export const solidFill = (colour: string) => `<a:solidFill><a:srgbClr val="${hexColour(colour)}"/></a:solidFill>`;
