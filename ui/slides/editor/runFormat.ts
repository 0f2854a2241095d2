// Run formatting: bold, italic, underline, strike, size, shadow, colours, typeface and links,
// written into a:rPr (and the paragraph-end and default run properties) in schema order.
import {
  child,
  getAttr,
  hexColour,
  parseProps,
  putChild,
  removeChildren,
  setAttr,
  solidFill,
  writeProps,
} from './props';

export const RPR_ORDER = [
  'a:ln',
  'a:noFill',
  'a:solidFill',
  'a:gradFill',
  'a:blipFill',
  'a:pattFill',
  'a:grpFill',
  'a:effectLst',
  'a:effectDag',
  'a:highlight',
  'a:uLnTx',
  'a:uLn',
  'a:uFillTx',
  'a:uFill',
  'a:latin',
  'a:ea',
  'a:cs',
  'a:sym',
  'a:hlinkClick',
  'a:hlinkMouseOver',
  'a:rtl',
  'a:extLst',
] as const;

const FILLS = ['a:noFill', 'a:solidFill', 'a:gradFill', 'a:blipFill', 'a:pattFill', 'a:grpFill'];

export interface RunEdit {
  readonly clear?: boolean;
  readonly bold?: boolean;
  readonly italic?: boolean;
  readonly underline?: boolean;
  readonly strike?: boolean;
  /** Points; clamped to 1–400. */
  readonly size?: number;
  /** Grows (+1) or shrinks (−1) by two points from the current size (18 when none). */
  readonly step?: 1 | -1;
  readonly shadow?: boolean;
  readonly color?: string;
  /** A colour, or null to remove the highlight. */
  readonly highlight?: string | null;
  readonly typeface?: string;
  readonly linkId?: string;
}

export const shadowXml = (alpha: number) =>
  `<a:effectLst><a:outerShdw blurRad="38100" dist="38100" dir="2700000" algn="tl" rotWithShape="0">` +
  `<a:srgbClr val="000000"><a:alpha val="${alpha}"/></a:srgbClr></a:outerShdw></a:effectLst>`;

const clampPoints = (points: number) => Math.min(400, Math.max(1, points));

/** One run-properties element (a:rPr, a:endParaRPr, a:defRPr) with the edit applied. */
export function editRunProperties(xml: string, edit: RunEdit): string {
  const el = parseProps(xml);
  if (edit.clear) {
    el.attrs = el.attrs.filter(([n]) => n === 'lang');
    el.children = [];
    return writeProps(el, RPR_ORDER);
  }
  const flag = (name: string, on: boolean | undefined, yes: string, no: string) => {
    if (on !== undefined) setAttr(el, name, on ? yes : no);
  };
  flag('b', edit.bold, '1', '0');
  flag('i', edit.italic, '1', '0');
  flag('u', edit.underline, 'sng', 'none');
  flag('strike', edit.strike, 'sngStrike', 'noStrike');
  if (edit.size !== undefined) setAttr(el, 'sz', String(Math.round(clampPoints(edit.size) * 100)));
  if (edit.step) {
    const current = Number(getAttr(el, 'sz'));
    const points = Number.isFinite(current) && current > 0 ? current / 100 : 18;
    setAttr(el, 'sz', String(Math.round(clampPoints(points + 2 * edit.step) * 100)));
  }
  if (edit.shadow === true) putChild(el, 'a:effectLst', shadowXml(43000));
  if (edit.shadow === false) removeChildren(el, ['a:effectLst']);
  if (edit.color !== undefined) {
    removeChildren(el, FILLS);
    putChild(el, 'a:solidFill', solidFill(edit.color));
  }
  if (edit.highlight === null) removeChildren(el, ['a:highlight']);
  else if (edit.highlight !== undefined)
    putChild(el, 'a:highlight', `<a:highlight><a:srgbClr val="${hexColour(edit.highlight)}"/></a:highlight>`);
  if (edit.typeface !== undefined) {
    for (const name of ['a:latin', 'a:ea', 'a:cs'])
      putChild(el, name, `<${name} typeface="${edit.typeface.replace(/[&<>"]/g, '')}"/>`);
  }
  if (edit.linkId !== undefined)
    putChild(
      el,
      'a:hlinkClick',
      `<a:hlinkClick xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="${edit.linkId}"/>`,
    );
  return writeProps(el, RPR_ORDER);
}

const RUN_PROPS = /<a:(rPr|endParaRPr|defRPr)(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/a:\1>)/g;

/** Runs without properties get `<a:rPr lang="zh-CN"/>` so the edit has somewhere to go. */
export function ensureRunProperties(xml: string): string {
  return xml.replace(/<a:(r|fld)(\s[^>]*)?>(?!\s*<a:rPr[\s/>])/g, (m) => `${m}<a:rPr lang="zh-CN"/>`);
}

/** Every run-properties element of the element's text edited alike. */
export function applyRunEdit(elementXml: string, edit: RunEdit): string {
  return ensureRunProperties(elementXml).replace(RUN_PROPS, (m) => editRunProperties(m, edit));
}

export interface RunFormatState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  shadow: boolean;
  size?: number;
  color?: string;
  highlight?: string;
  typeface?: string;
}

/** The format the toolbar shows: that of the element's first run. */
export function readRunFormat(elementXml: string): RunFormatState {
  // The first run even when it has no properties: its neighbour's format is not its own.
  return readRunProperties(/<a:r>\s*(<a:rPr(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/a:rPr>))?/.exec(elementXml)?.[1]);
}

/** The format one run-properties element gives its run. */
export function readRunProperties(first: string | undefined): RunFormatState {
  if (!first) return { bold: false, italic: false, underline: false, strike: false, shadow: false };
  const el = parseProps(first);
  const size = Number(getAttr(el, 'sz'));
  const colour = /<a:srgbClr val="([0-9A-Fa-f]{6})"/.exec(child(el, 'a:solidFill')?.xml ?? '')?.[1];
  const highlight = /<a:srgbClr val="([0-9A-Fa-f]{6})"/.exec(child(el, 'a:highlight')?.xml ?? '')?.[1];
  const face = /typeface="([^"]*)"/.exec(child(el, 'a:ea')?.xml ?? child(el, 'a:latin')?.xml ?? '')?.[1];
  const underline = getAttr(el, 'u');
  return {
    bold: getAttr(el, 'b') === '1',
    italic: getAttr(el, 'i') === '1',
    underline: !!underline && underline !== 'none',
    strike: getAttr(el, 'strike') === 'sngStrike',
    shadow: /<a:outerShdw[\s/>]/.test(child(el, 'a:effectLst')?.xml ?? ''),
    ...(Number.isFinite(size) && size > 0 ? { size: size / 100 } : {}),
    ...(colour ? { color: colour.toUpperCase() } : {}),
    ...(highlight ? { highlight: highlight.toUpperCase() } : {}),
    ...(face && !face.startsWith('+') ? { typeface: face } : {}),
  };
}
