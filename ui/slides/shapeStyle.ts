// The drawn look of a shape: fill (solid or gradient), outline (colour, width, dash, line ends),
// geometry, rotation and flips; theme style references (`p:style`) where the shape states none.
import { attr, findElement } from '../presentation';
import { geometryPath, LINE_PRESETS } from './geometry';
import type { LineEnd, ShapeLayer } from './model';
import { colorOf, gradientCss, type ThemeColors } from './theme';

const EMU_PER_PT = 12700;
// Widths of the theme's three line styles, as office themes define them.
const THEME_LINE_WIDTHS = [0, 0.5, 1, 1.5];

const DASHES: Record<string, number[]> = {
  dash: [4, 3],
  sysDash: [3, 1],
  dot: [1, 1],
  sysDot: [1, 1],
  dashDot: [4, 3, 1, 3],
  lgDash: [8, 3],
  lgDashDot: [8, 3, 1, 3],
  sysDashDot: [3, 1, 1, 1],
};

const ENDS = new Set(['triangle', 'arrow', 'stealth', 'oval', 'diamond']);

function styleRef(element: string, name: string): { idx: number; color?: string; xml: string } | undefined {
  const style = findElement(element, 'p:style')?.text;
  const ref = style ? findElement(style, name)?.text : undefined;
  if (!ref) return undefined;
  return { idx: Number(attr(ref, 'idx')) || 0, xml: ref };
}

const END_TAGS = { headEnd: /<a:headEnd\b[^>]*>/, tailEnd: /<a:tailEnd\b[^>]*>/ };

function lineEnd(ln: string, name: keyof typeof END_TAGS): LineEnd | undefined {
  const tag = END_TAGS[name].exec(ln)?.[0];
  const type = tag ? attr(tag, 'type') : undefined;
  return type && ENDS.has(type) ? (type as LineEnd) : undefined;
}

type Look = Pick<
  ShapeLayer,
  | 'fill'
  | 'gradient'
  | 'line'
  | 'lineWidthPt'
  | 'dash'
  | 'headEnd'
  | 'tailEnd'
  | 'outline'
  | 'rotation'
  | 'flipH'
  | 'flipV'
>;

/** The look of a `p:sp` or `p:cxnSp` whose box is w × h EMU. */
export function readLook(element: string, tag: string, cx: number, cy: number, theme: ThemeColors): Look {
  const spPr = findElement(element, 'p:spPr')?.text ?? '';
  const ln = findElement(spPr, 'a:ln')?.text;
  const own = ln ? spPr.replace(ln, '') : spPr;
  const look: { -readonly [K in keyof Look]: Look[K] } = {};
  // Fill: the shape's own, else the theme style it refers to.
  const solid = findElement(own, 'a:solidFill')?.text;
  const grad = findElement(own, 'a:gradFill')?.text;
  const fillRef = styleRef(element, 'a:fillRef');
  if (solid) look.fill = colorOf(solid, theme);
  else if (grad) look.gradient = gradientCss(grad, theme);
  else if (!/<a:(?:noFill|blipFill|pattFill|grpFill)\b/.test(own) && fillRef && fillRef.idx > 0 && tag !== 'p:cxnSp')
    look.fill = colorOf(fillRef.xml, theme);
  // Outline.
  const lnRef = styleRef(element, 'a:lnRef');
  const lineOff = !!ln && /<a:noFill\b/.test(ln);
  if (!lineOff) {
    const color =
      (ln && colorOf(findElement(ln, 'a:solidFill')?.text, theme)) ||
      (lnRef && lnRef.idx > 0 ? colorOf(lnRef.xml, theme) : undefined);
    if (color) {
      look.line = color;
      const w = Number(attr(ln ?? '', 'w'));
      look.lineWidthPt = Number.isFinite(w) && w > 0 ? w / EMU_PER_PT : (THEME_LINE_WIDTHS[lnRef?.idx ?? 1] ?? 0.75);
      const dash = attr(/<a:prstDash\b[^>]*>/.exec(ln ?? '')?.[0] ?? '', 'val');
      if (dash && DASHES[dash]) look.dash = DASHES[dash];
      const head = ln ? lineEnd(ln, 'headEnd') : undefined;
      const tail = ln ? lineEnd(ln, 'tailEnd') : undefined;
      if (head) look.headEnd = head;
      if (tail) look.tailEnd = tail;
    }
  }
  // Geometry, rotation and flips.
  const xfrm = /<a:xfrm\b[^>]*>/.exec(spPr)?.[0] ?? '';
  const rot = Number(attr(xfrm, 'rot')) / 60000;
  if (rot) look.rotation = rot;
  if (attr(xfrm, 'flipH') === '1') look.flipH = true;
  if (attr(xfrm, 'flipV') === '1') look.flipV = true;
  const size = { w: cx / EMU_PER_PT, h: cy / EMU_PER_PT };
  const preset = attr(/<a:prstGeom\b[^>]*>/.exec(spPr)?.[0] ?? '', 'prst');
  if ((preset && LINE_PRESETS.has(preset)) || (tag === 'p:cxnSp' && !preset)) {
    const [x1, x2] = look.flipH ? [100, 0] : [0, 100];
    const [y1, y2] = look.flipV ? [100, 0] : [0, 100];
    look.outline = { size, line: { x1, y1, x2, y2 } };
    delete look.fill;
    delete look.gradient;
  } else {
    const path = geometryPath(spPr, size.w, size.h);
    if (path) look.outline = { size, path };
  }
  return look;
}
