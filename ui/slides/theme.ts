// Colours of a slide: the theme chain (slide → layout → master → theme), scheme colours with
// their defaults, fills read from DrawingML fragments, gradients as CSS.
import { attr, findElement, parseRelationships, relsPartName, resolveTarget, type OpenPackage } from '../presentation';
import { namedColor, transformColor } from './color';

export type ThemeColors = ReadonlyMap<string, string>;

const SCHEME_NAMES = [
  'dk1',
  'lt1',
  'dk2',
  'lt2',
  'accent1',
  'accent2',
  'accent3',
  'accent4',
  'accent5',
  'accent6',
  'hlink',
  'folHlink',
  'bg1',
  'bg2',
  'tx1',
  'tx2',
];

// Used when the theme does not name a colour; the church decks were drawn with these.
const DEFAULT_COLORS: Record<string, string> = {
  accent6: '#F8E71C',
  lt2: '#BFC7CA',
  dk1: '#FFFFFF',
  dk2: '#1E2D31',
  bg1: '#FFFFFF',
  tx1: '#1E2D31',
};

/** The target of the first relationship of a kind, resolved against its owner. */
export function relatedPart(pkg: OpenPackage, owner: string, kind: string): string | undefined {
  const rel = parseRelationships(pkg.text(relsPartName(owner))).find((r) => r.type.endsWith(`/${kind}`));
  return rel ? resolveTarget(owner, rel.target) : undefined;
}

function partNumber(name: string): number {
  return Number(/(\d+)\.xml$/.exec(name)?.[1] ?? 0);
}

/** The first part of a folder by number, e.g. ppt/theme/theme1.xml. */
export function firstPart(pkg: OpenPackage, pattern: RegExp): string | undefined {
  return pkg
    .names()
    .filter((name) => pattern.test(name))
    .sort((a, b) => partNumber(a) - partNumber(b))[0];
}

export interface PartChain {
  readonly layout?: string;
  readonly master?: string;
  readonly theme?: string;
}

export function partChain(pkg: OpenPackage, slidePath: string): PartChain {
  const layout = relatedPart(pkg, slidePath, 'slideLayout');
  const master = layout ? relatedPart(pkg, layout, 'slideMaster') : undefined;
  const linked = master ? relatedPart(pkg, master, 'theme') : undefined;
  const theme =
    linked && pkg.has(linked) ? linked : (firstPart(pkg, /^ppt\/theme\/theme\d+\.xml$/) ?? 'ppt/theme/theme1.xml');
  return { layout, master, theme };
}

export function readThemeColors(themeXml: string | undefined): ThemeColors {
  const colors = new Map<string, string>();
  if (!themeXml) return colors;
  for (const name of SCHEME_NAMES) {
    const element = findElement(themeXml, `a:${name}`);
    if (!element) continue;
    const srgb = /<a:srgbClr\b[^>]*>/.exec(element.text)?.[0];
    const value = srgb ? attr(srgb, 'val') : /\slastClr="([0-9A-Fa-f]{6})"/.exec(element.text)?.[1];
    if (value && /^[0-9A-Fa-f]{6}$/.test(value)) colors.set(name, `#${value.toUpperCase()}`);
  }
  return colors;
}

export function schemeColor(name: string, theme: ThemeColors): string | undefined {
  return theme.get(name) ?? DEFAULT_COLORS[name];
}

const COLOR_ELEMENT = /<a:(srgbClr|schemeClr|sysClr|prstClr|scrgbClr)\b([^>]*?)(\/>|>([\s\S]*?)<\/a:\1>)/;

/**
 * The first colour element of a fragment with its transforms: `a:srgbClr`, `a:schemeClr`
 * through the theme (and its colour map), `a:sysClr`, `a:prstClr`, `a:scrgbClr`.
 */
export function colorOf(xml: string | undefined, theme: ThemeColors): string | undefined {
  if (!xml) return undefined;
  const m = COLOR_ELEMENT.exec(xml);
  if (!m) return undefined;
  const value = attr(m[2], 'val') ?? '';
  let base: string | undefined;
  if (m[1] === 'schemeClr') base = schemeColor(value, theme);
  else if (m[1] === 'srgbClr') base = /^[0-9A-Fa-f]{6}$/.test(value) ? `#${value.toUpperCase()}` : undefined;
  else if (m[1] === 'scrgbClr') {
    const c = (name: string) => Math.round((Number(attr(m[2], name)) / 100000) * 255) || 0;
    base =
      `#${[c('r'), c('g'), c('b')].map((v) => Math.min(255, v).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
  } else base = namedColor(m[1] as 'sysClr' | 'prstClr', value, attr(m[2], 'lastClr'));
  return base && m[4] ? transformColor(base, m[4]) : base;
}

// Every name a colour map maps: the scheme's accents and links, and the four it renames.
const MAPPED = SCHEME_NAMES.slice(4);

/** The theme seen through a colour map (`p:clrMap`, or a slide's `a:overrideClrMapping`). */
export function withColorMap(theme: ThemeColors, clrMap: string | undefined): ThemeColors {
  if (!clrMap) return theme;
  const mapped = new Map(theme);
  for (const name of MAPPED) {
    const target = attr(clrMap, name);
    const color = target ? (theme.get(target) ?? DEFAULT_COLORS[target]) : undefined;
    if (color) mapped.set(name, color);
  }
  return mapped;
}

/** The colour map of a slide: its own override, else the layout's, else the master's. */
export function colorMapTag(slideXml: string, layoutXml: string | undefined, masterXml: string | undefined) {
  for (const xml of [slideXml, layoutXml]) {
    const own = xml ? /<a:overrideClrMapping\b[^>]*>/.exec(xml)?.[0] : undefined;
    if (own) return own;
  }
  return masterXml ? /<p:clrMap\b[^>]*>/.exec(masterXml)?.[0] : undefined;
}

/** Theme fonts by reference: `+mj-lt`, `+mj-ea`, `+mn-lt`, `+mn-ea`. */
export function readThemeFonts(themeXml: string | undefined): ReadonlyMap<string, string> {
  const fonts = new Map<string, string>();
  for (const [tag, key] of [
    ['a:majorFont', 'mj'],
    ['a:minorFont', 'mn'],
  ] as const) {
    const font = themeXml ? findElement(themeXml, tag)?.text : undefined;
    if (!font) continue;
    for (const [script, kind] of [
      ['lt', 'latin'],
      ['ea', 'ea'],
      ['cs', 'cs'],
    ] as const) {
      const face = attr(new RegExp(`<a:${kind}\\b[^>]*>`).exec(font)?.[0] ?? '', 'typeface');
      if (face) fonts.set(`+${key}-${script}`, face);
    }
  }
  return fonts;
}

/** The colour of the first `a:solidFill` of a fragment. */
export function solidFillColor(xml: string | undefined, theme: ThemeColors): string | undefined {
  const fill = xml ? findElement(xml, 'a:solidFill') : undefined;
  return fill ? colorOf(fill.text, theme) : undefined;
}

/** `fillToRect` values: "50%" is percent, 50000 thousandths of a percent, absent 0. */
function rectValue(value: string | undefined): number {
  if (!value) return 0;
  if (value.endsWith('%')) return Number(value.slice(0, -1)) || 0;
  const n = Number(value) || 0;
  return n > 100 ? n / 1000 : n;
}

function round(n: number): number {
  return Math.round(n * 1000) / 1000;
}

/** A CSS gradient from `a:gradFill`, or undefined with fewer than two stops. */
export function gradientCss(gradFill: string, theme: ThemeColors): string | undefined {
  const stops = [...gradFill.matchAll(/<a:gs\b([^>]*)>([\s\S]*?)<\/a:gs>/g)]
    .map((m) => ({ pos: Number(attr(m[1], 'pos')) / 1000, color: colorOf(m[2], theme) }))
    .filter((s): s is { pos: number; color: string } => Number.isFinite(s.pos) && !!s.color)
    .sort((a, b) => a.pos - b.pos);
  if (stops.length < 2) return undefined;
  const list = stops.map((s) => `${s.color} ${round(s.pos)}%`).join(', ');
  const path = /<a:path\b[^>]*\spath="(circle|rect|shape)"/.exec(gradFill);
  if (path) {
    const rect = /<a:fillToRect\b[^>]*>/.exec(gradFill)?.[0] ?? '';
    const l = rectValue(attr(rect, 'l'));
    const t = rectValue(attr(rect, 't'));
    const r = rectValue(attr(rect, 'r'));
    const b = rectValue(attr(rect, 'b'));
    const shape = path[1] === 'circle' ? 'circle' : 'ellipse';
    return `radial-gradient(${shape} at ${round((l + (100 - r)) / 2)}% ${round((t + (100 - b)) / 2)}%, ${list})`;
  }
  return `linear-gradient(${gradientAngle(gradFill)}deg, ${list})`;
}

/**
 * CSS angle of a linear gradient. DrawingML measures `ang` clockwise from "left to right";
 * CSS measures clockwise from "to top", so 0 becomes 90deg and a top-to-bottom 90° becomes 180deg.
 */
export function gradientAngle(gradFill: string): number {
  const lin = /<a:lin\b[^>]*>/.exec(gradFill)?.[0];
  if (!lin) return 180;
  const ang = Number(attr(lin, 'ang')) / 60000 || 0;
  return round((((90 + ang) % 360) + 360) % 360);
}
