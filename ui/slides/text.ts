// Text of a shape: placeholder defaults inherited from the layout and the master, paragraphs
// with spacing and alignment, runs with their resolved colour, size, weight and typeface.
import { attr, decodeEntities, findElement, findElements } from '../presentation';
import type { Align, Paragraph, Run } from './model';
import { colorOf, schemeColor, type ThemeColors } from './theme';

export interface PlaceholderDefaults {
  readonly fontSizePt?: number;
  readonly bold?: boolean;
  readonly fontFamily?: string;
  readonly color?: string;
  readonly colorScheme?: string;
}

export type PlaceholderMap = ReadonlyMap<string, PlaceholderDefaults>;

/** Placeholder type of a shape: its `p:ph` type, `body` without one, undefined without `p:ph`. */
export function placeholderType(shapeXml: string): string | undefined {
  const ph = /<p:ph(?=[\s/>])[^>]*>/.exec(shapeXml)?.[0];
  if (!ph) return undefined;
  return attr(ph, 'type') ?? 'body';
}

/** A typeface worth drawing with; theme references (`+mn-lt`) and blanks are not. */
function face(value: string | undefined): string | undefined {
  return value && value.trim() && !value.startsWith('+') ? value : undefined;
}

/** Typeface of run properties: `a:ea`, else `a:latin`. */
export function typefaceOf(rPr: string): string | undefined {
  const ea = /<a:ea\b[^>]*>/.exec(rPr)?.[0];
  const latin = /<a:latin\b[^>]*>/.exec(rPr)?.[0];
  return face(ea ? attr(ea, 'typeface') : undefined) ?? face(latin ? attr(latin, 'typeface') : undefined);
}

function sizeOf(tag: string): number | undefined {
  const sz = Number(attr(tag, 'sz'));
  return Number.isFinite(sz) && sz > 0 ? sz / 100 : undefined;
}

function startOf(element: string): string {
  return element.slice(0, element.indexOf('>') + 1);
}

function shapeDefaults(shapeXml: string): PlaceholderDefaults | undefined {
  const list = findElement(shapeXml, 'a:lstStyle');
  const lvl1 = list ? findElement(list.text, 'a:lvl1pPr') : undefined;
  const defRPr = findElement((lvl1 ?? list)?.text ?? '', 'a:defRPr')?.text;
  const all = findElements(shapeXml, 'a:defRPr').map((f) => f.text);
  const own = defRPr ? startOf(defRPr) : '';
  const fontSizePt = (own ? sizeOf(own) : undefined) ?? all.map((d) => sizeOf(startOf(d))).find((s) => s);
  const fontFamily = (defRPr ? typefaceOf(defRPr) : undefined) ?? all.map(typefaceOf).find((f) => f);
  const fill = defRPr ? findElement(defRPr, 'a:solidFill')?.text : undefined;
  const color = fill ? /<a:srgbClr\b[^>]*\sval="([0-9A-Fa-f]{6})"/.exec(fill)?.[1] : undefined;
  const colorScheme = fill ? /<a:schemeClr\b[^>]*\sval="([^"]*)"/.exec(fill)?.[1] : undefined;
  const bold = own ? attr(own, 'b') === '1' : undefined;
  const result: PlaceholderDefaults = {
    ...(fontSizePt !== undefined && { fontSizePt }),
    ...(bold && { bold }),
    ...(fontFamily && { fontFamily }),
    ...(color && { color: `#${color.toUpperCase()}` }),
    ...(colorScheme && { colorScheme }),
  };
  return Object.keys(result).length ? result : undefined;
}

/** Placeholder defaults per type: the layout's values, the master filling what it leaves open. */
export function readPlaceholderDefaults(parts: readonly (string | undefined)[]): Map<string, PlaceholderDefaults> {
  const map = new Map<string, PlaceholderDefaults>();
  for (const xml of parts) {
    if (!xml) continue;
    for (const sp of findElements(xml, 'p:sp')) {
      const type = placeholderType(sp.text);
      if (!type) continue;
      const values = shapeDefaults(sp.text);
      if (!values) continue;
      map.set(type, { ...values, ...map.get(type) });
    }
  }
  return map;
}

/** Defaults for a shape's placeholder type; centred titles and subtitles borrow from title and body. */
export function defaultsFor(type: string | undefined, map: PlaceholderMap): PlaceholderDefaults | undefined {
  if (!type) return undefined;
  const own = map.get(type);
  const borrowed = type === 'ctrTitle' ? map.get('title') : type === 'subTitle' ? map.get('body') : undefined;
  if (!borrowed || (own && (own.fontFamily || own.color || own.colorScheme || own.bold))) return own;
  return { ...borrowed, ...(own?.fontSizePt !== undefined && { fontSizePt: own.fontSizePt }) };
}

/** Default run colour: the presentation's default text style, then the master's other style. */
export function defaultTextColor(
  presentationXml: string | undefined,
  masterXml: string | undefined,
  theme: ThemeColors,
): string {
  for (const [xml, container] of [
    [presentationXml, 'p:defaultTextStyle'],
    [masterXml, 'p:otherStyle'],
  ] as const) {
    const style = xml ? findElement(xml, container) : undefined;
    const lvl1 = style ? findElement(style.text, 'a:lvl1pPr') : undefined;
    const defRPr = lvl1 ? findElement(lvl1.text, 'a:defRPr') : undefined;
    const fill = defRPr ? findElement(defRPr.text, 'a:solidFill') : undefined;
    if (fill) {
      const color = colorOf(fill.text, theme);
      if (color) return color;
    }
  }
  return '#000000';
}

/** Relative luminance of `#RRGGBB`, 0 to 1. */
export function luminance(color: string): number {
  const n = parseInt(color.slice(1), 16);
  return (0.2126 * ((n >> 16) & 255) + 0.7152 * ((n >> 8) & 255) + 0.0722 * (n & 255)) / 255;
}

export function clampLineSpacing(pct: number | undefined): number {
  if (pct === undefined || !Number.isFinite(pct) || pct === 0) return 1;
  return Math.min(3, Math.max(0.45, pct / 100000));
}

function spacingPts(pPr: string, name: string): number {
  const element = findElement(pPr, name);
  const pts = element ? /<a:spcPts\b[^>]*\sval="([^"]*)"/.exec(element.text)?.[1] : undefined;
  const value = Number(pts) / 100;
  return Number.isFinite(value) ? value : 0;
}

const ALIGN: Record<string, Align> = { ctr: 'center', r: 'right' };

export interface TextContext {
  readonly theme: ThemeColors;
  readonly defaults?: PlaceholderDefaults;
  readonly defaultColor: string;
}

const T_CONTENT = /<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>|<a:t(?:\s[^>]*)?\/>/;

function readRun(r: string, paragraphSize: number | undefined, context: TextContext): Run | undefined {
  const t = T_CONTENT.exec(r);
  if (!t) return undefined;
  const text = decodeEntities(t[1] ?? '');
  const rPrElement = findElement(r, 'a:rPr')?.text ?? '';
  const rPr = startOf(rPrElement);
  const { theme, defaults } = context;
  const ownSize = rPr ? sizeOf(rPr) : undefined;
  const highlightElement = findElement(rPrElement, 'a:highlight');
  const highlight = highlightElement ? colorOf(highlightElement.text, theme) : undefined;
  const fill = findElement(rPrElement.replace(/<a:highlight\b[\s\S]*?<\/a:highlight>/, ''), 'a:solidFill');
  const fontFamily = typefaceOf(rPrElement) ?? defaults?.fontFamily;
  return {
    text,
    color:
      (fill ? colorOf(fill.text, theme) : undefined) ??
      defaults?.color ??
      (defaults?.colorScheme ? schemeColor(defaults.colorScheme, theme) : undefined) ??
      context.defaultColor,
    ...(highlight && luminance(highlight) < 0.94 && { backgroundColor: highlight }),
    bold: attr(rPr, 'b') === '1' || (ownSize === undefined && !!defaults?.bold),
    italic: attr(rPr, 'i') === '1',
    ...((ownSize ?? paragraphSize) !== undefined && { fontSizePt: ownSize ?? paragraphSize }),
    ...(fontFamily && { fontFamily }),
  };
}

export function readParagraph(p: string, context: TextContext): Paragraph | undefined {
  const pPr = findElement(p, 'a:pPr')?.text ?? '';
  const pPrTag = startOf(pPr);
  const lnSpc = findElement(pPr, 'a:lnSpc');
  const pct = lnSpc ? /<a:spcPct\b[^>]*\sval="([^"]*)"/.exec(lnSpc.text)?.[1] : undefined;
  const lineSpacing = clampLineSpacing(pct === undefined ? undefined : Number(pct));
  const end = /<a:endParaRPr\b[^>]*>/.exec(p)?.[0];
  const paragraphSize = (end ? sizeOf(end) : undefined) ?? context.defaults?.fontSizePt;
  const base = {
    align: ALIGN[attr(pPrTag, 'algn') ?? ''] ?? 'left',
    lineSpacing,
    spaceBeforePt: spacingPts(pPr, 'a:spcBef'),
    spaceAfterPt: spacingPts(pPr, 'a:spcAft'),
  };
  const rawRuns = findElements(p, 'a:r').map((r) => r.text);
  const runs = rawRuns.map((r) => readRun(r, paragraphSize, context)).filter((r): r is Run => !!r && r.text !== '');
  if (runs.length) {
    if (runs.some((r) => r.text.trim() !== '')) return { runs, ...base };
    const largest = Math.max(...runs.map((r) => r.fontSizePt ?? 0));
    const height = Math.max(largest, paragraphSize ?? 0, context.defaults?.fontSizePt ?? 0, 14);
    return { runs: [], ...base, spacer: true, spacerHeightPt: height * lineSpacing };
  }
  if (rawRuns.some((r) => T_CONTENT.test(r))) {
    return { runs: [], ...base, spacer: true, spacerHeightPt: (paragraphSize ?? 14) * lineSpacing };
  }
  return undefined;
}
