// Paragraph formatting: alignment, line spacing, bullets and indent level, written into every
// a:pPr of an element in schema order; the body's direction and vertical anchor.
import { getAttr, parseProps, putChild, removeChildren, setAttr, writeProps } from './props';

export const PPR_ORDER = [
  'a:lnSpc',
  'a:spcBef',
  'a:spcAft',
  'a:buClrTx',
  'a:buClr',
  'a:buSzTx',
  'a:buSzPct',
  'a:buSzPts',
  'a:buFontTx',
  'a:buFont',
  'a:buNone',
  'a:buAutoNum',
  'a:buChar',
  'a:tabLst',
  'a:defRPr',
  'a:extLst',
] as const;

export type Align = 'l' | 'ctr' | 'r' | 'just';
export type Bullet = 'none' | 'char' | 'number';

export interface ParagraphEdit {
  readonly align?: Align;
  /** A multiple of single spacing, clamped to 0.5–6. */
  readonly lineSpacing?: number;
  readonly bullet?: Bullet;
  readonly indent?: 1 | -1;
}

const LEVEL_INDENT = 457200;

export function editParagraphProperties(xml: string, edit: ParagraphEdit): string {
  const el = parseProps(xml);
  if (edit.align) setAttr(el, 'algn', edit.align);
  if (edit.lineSpacing !== undefined) {
    const pct = Math.round(Math.min(6, Math.max(0.5, edit.lineSpacing)) * 100000);
    putChild(el, 'a:lnSpc', `<a:lnSpc><a:spcPct val="${pct}"/></a:lnSpc>`);
  }
  if (edit.bullet) {
    removeChildren(el, ['a:buNone', 'a:buChar', 'a:buAutoNum']);
    if (edit.bullet === 'none') putChild(el, 'a:buNone', '<a:buNone/>');
    if (edit.bullet === 'char') {
      putChild(
        el,
        'a:buFont',
        '<a:buFont typeface="Arial" panose="020B0604020202020204" pitchFamily="34" charset="0"/>',
      );
      putChild(el, 'a:buChar', '<a:buChar char="•"/>');
    }
    if (edit.bullet === 'number') {
      removeChildren(el, ['a:buFont']);
      putChild(el, 'a:buAutoNum', '<a:buAutoNum type="arabicPeriod"/>');
    }
  }
  if (edit.indent) {
    const level = Math.min(8, Math.max(0, (Number(getAttr(el, 'lvl')) || 0) + edit.indent));
    const margin = Math.max(0, (Number(getAttr(el, 'marL')) || 0) + edit.indent * LEVEL_INDENT);
    setAttr(el, 'lvl', level ? String(level) : undefined);
    setAttr(el, 'marL', margin ? String(margin) : undefined);
  }
  return writeProps(el, PPR_ORDER);
}

const PPR = /<a:pPr(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/a:pPr>)/g;

/** Every paragraph of the element; paragraphs without a:pPr get one first. */
export function applyParagraphEdit(elementXml: string, edit: ParagraphEdit): string {
  const withProps = elementXml.replace(/<a:p>(?!\s*<a:pPr[\s/>])/g, '<a:p><a:pPr/>');
  return withProps.replace(PPR, (m) => editParagraphProperties(m, edit));
}

export interface BodyEdit {
  readonly direction?: 'horz' | 'vert' | 'vert270';
  readonly valign?: 't' | 'ctr' | 'b';
}

/** Direction (`vert`) and vertical anchor (`anchor`) on the element's a:bodyPr. */
export function applyBodyEdit(elementXml: string, edit: BodyEdit): string {
  return elementXml.replace(/<a:bodyPr(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/a:bodyPr>)/, (m) => {
    const el = parseProps(m);
    if (edit.direction) setAttr(el, 'vert', edit.direction);
    if (edit.valign) setAttr(el, 'anchor', edit.valign);
    return writeProps(el, []);
  });
}

export interface ParagraphFormatState {
  align?: string;
  lineSpacing?: number;
  bullet?: Bullet;
  level: number;
}

export function readParagraphFormat(elementXml: string): ParagraphFormatState {
  const first = /<a:p>\s*(<a:pPr(?=[\s/>])[^>]*?(?:\/>|>[\s\S]*?<\/a:pPr>))/.exec(elementXml)?.[1];
  if (!first) return { level: 0 };
  const el = parseProps(first);
  const spacing = /<a:spcPct val="(\d+)"/.exec(el.children.find((c) => c.name === 'a:lnSpc')?.xml ?? '')?.[1];
  const names = el.children.map((c) => c.name);
  const bullet: Bullet | undefined = names.includes('a:buChar')
    ? 'char'
    : names.includes('a:buAutoNum')
      ? 'number'
      : names.includes('a:buNone')
        ? 'none'
        : undefined;
  return {
    ...(getAttr(el, 'algn') ? { align: getAttr(el, 'algn') } : {}),
    ...(spacing ? { lineSpacing: Number(spacing) / 100000 } : {}),
    ...(bullet ? { bullet } : {}),
    level: Number(getAttr(el, 'lvl')) || 0,
  };
}

export interface BodyFormatState {
  direction?: string;
  valign?: string;
}

/** The element's text direction and vertical anchor as written on its a:bodyPr. */
export function readBodyFormat(elementXml: string): BodyFormatState {
  const body = /<a:bodyPr(?=[\s/>])[^>]*>/.exec(elementXml)?.[0] ?? '';
  const direction = /\svert="([^"]*)"/.exec(body)?.[1];
  const valign = /\sanchor="([^"]*)"/.exec(body)?.[1];
  return { ...(direction ? { direction } : {}), ...(valign ? { valign } : {}) };
}
