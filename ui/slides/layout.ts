// Pure decisions of the slide view: which role a text box plays, how far a short footer bar
// pushes the slide down, how weekly-meeting and date lines split into two columns, and which
// typefaces stand in for one a slide names.
import type { Layer, Paragraph, Run, ShapeLayer } from './model';

export type ShapeRole = 'header' | 'footer' | 'weekly' | 'date' | 'prayer' | 'default';

const FOOTER_FILLS = ['#BFC7CA', '#CFD8DC'];
const TIME = /\d{1,2}:\d{2}/;
const WEEKLY_TRIGGER = /晚上|半夜|本週暫停|\d{1,2}:\d{2}/;

function sameColor(a: string | undefined, b: string): boolean {
  return !!a && a.toUpperCase() === b.toUpperCase();
}

function isFooterBar(layer: ShapeLayer): boolean {
  return FOOTER_FILLS.some((c) => sameColor(layer.fill, c)) && layer.width > 90 && layer.top > 75;
}

export function paragraphText(paragraph: Paragraph): string {
  return paragraph.runs.map((r) => r.text).join('');
}

function isWeekly(shape: ShapeLayer): boolean {
  const texts = shape.paragraphs.map((p) => paragraphText(p).trim()).filter(Boolean);
  return (
    texts.length > 0 &&
    texts.every((t) => /^週[一二三四五六日]/.test(t)) &&
    texts.some((t) => /^週[二三四五六日]/.test(t) && WEEKLY_TRIGGER.test(t))
  );
}

export function shapeRole(shape: ShapeLayer): ShapeRole {
  const { top, width, height, fill } = shape;
  if ((top < 25 && width > 90 && height < 30 && fill) || (top < 20 && sameColor(fill, '#0B5394'))) return 'header';
  if (isFooterBar(shape)) return 'footer';
  if (isWeekly(shape)) return 'weekly';
  if (!fill && top >= 15 && top < 28 && height < 15) return 'date';
  if (!fill && top >= 28 && top < 50 && height > 35) return 'prayer';
  return 'default';
}

/** How far every non-background layer moves down so a footer bar meets the bottom edge. */
export function footerOffset(layers: readonly Layer[]): number {
  const bar = layers.find((l): l is ShapeLayer => l.kind === 'shape' && isFooterBar(l));
  if (!bar) return 0;
  const bottom = bar.top + bar.height;
  return bottom < 98 ? 100 - bottom : 0;
}

export interface SplitLine {
  readonly left: readonly Run[];
  readonly right: readonly Run[];
}

/** A weekly-meeting line: the day on the left, from the first time or evening word on the right. */
export function weeklySplit(runs: readonly Run[]): SplitLine {
  const cleaned = runs.map((r) => ({ ...r, text: r.text.replace(/\s+/g, ' ').trim() })).filter((r) => r.text !== '');
  const at = cleaned.findIndex((r) => WEEKLY_TRIGGER.test(r.text));
  return at < 0 ? { left: cleaned, right: [] } : { left: cleaned.slice(0, at), right: cleaned.slice(at) };
}

/**
 * A date line of two or more runs: 'preserve' when the author spaced it out by hand, a split
 * before the first run holding a time, or undefined to draw it as it is.
 */
export function dateSplit(runs: readonly Run[]): SplitLine | 'preserve' | undefined {
  if (runs.length < 2) return undefined;
  if (runs.some((r) => /^\s{2,}$/.test(r.text))) return 'preserve';
  const at = runs.findIndex((r) => TIME.test(r.text));
  if (at <= 0) return undefined;
  const left = runs
    .slice(0, at)
    .filter((r) => r.text.trim() !== '')
    .map((r, i, all) => (i === all.length - 1 ? { ...r, text: r.text.trimEnd() } : r));
  return { left, right: runs.slice(at) };
}

/** A ruled line typed as characters: eight or more of white space, hyphens, dashes, underscores or box lines. */
export function isSeparator(text: string): boolean {
  return text.length >= 8 && /^[\s\-\u2010-\u2015_\u2500-\u257F]+$/.test(text);
}

const FALLBACKS: readonly [RegExp, readonly string[]][] = [
  [
    /dfkai|biaukai|kai|kaiti|標楷|标楷/,
    ['BiauKaiTC', 'Kaiti TC', 'STKaiti', 'KaiTi', 'Noto Serif TC', 'Noto Serif CJK TC', 'serif'],
  ],
  [
    /jhenghei|微軟正黑|微软正黑|microsoft yahei|pingfang|noto sans|hei|gothic|yuan/,
    ['PingFang TC', 'Microsoft JhengHei', 'Noto Sans TC', 'Noto Sans CJK TC', 'Heiti TC', 'sans-serif'],
  ],
  [/slab|roboto slab/, ['Roboto Slab', 'Noto Serif TC', 'Noto Serif CJK TC', 'Songti TC', 'serif']],
  [/ming|song|fangsong|serif/, ['Songti TC', 'STSong', 'Noto Serif TC', 'Noto Serif CJK TC', 'serif']],
  [/lato/, ['Lato', 'Helvetica Neue', 'Helvetica', 'Arial', 'sans-serif']],
  [/corbel|calibri|candara|segoe/, ['Corbel', 'Calibri', 'Candara', 'Segoe UI', 'sans-serif']],
  [/great.vibes|script|handwrit/, ['Great Vibes', 'Segoe Script', 'Apple Chancery', 'cursive']],
  [/cjk|chinese|hiragino|yuanti|fangsong/, ['PingFang TC', 'Noto Sans TC', 'Noto Sans CJK TC', 'sans-serif']],
];
const OTHER = ['Segoe UI', 'system-ui', 'sans-serif'];

/** The families drawn after a typeface when it is not installed. */
export function fallbackFamilies(typeface: string): readonly string[] {
  const name = typeface.toLowerCase();
  return FALLBACKS.find(([re]) => re.test(name))?.[1] ?? OTHER;
}

// Open faces shipped with the program for families only some systems have; each stands just
// before the generic family so an installed original still wins.
const SUBSTITUTES: Record<string, string> = {
  corbel: 'Source Sans 3',
  candara: 'Source Sans 3',
  'segoe ui': 'Source Sans 3',
  calibri: 'Carlito',
};
const GENERIC = new Set(['serif', 'sans-serif', 'cursive', 'system-ui', 'monospace']);

/** The whole family list of a typeface, with shipped stand-ins, ending in a generic family. */
export function fontStack(typeface: string | undefined): string[] {
  const own = typeface?.trim() ? [typeface.trim()] : [];
  const listed = [...own, ...fallbackFamilies(typeface ?? '')];
  const generic = listed.filter((f) => GENERIC.has(f));
  const named = listed.filter((f) => !GENERIC.has(f));
  const extra = named.map((f) => SUBSTITUTES[f.toLowerCase()]).filter((f): f is string => !!f);
  // Chinese text in a Latin-only face still needs glyphs from a face we ship.
  const cjk = generic.includes('serif') ? 'Noto Serif TC' : 'Noto Sans TC';
  return [...new Set([...named, ...extra, cjk, ...generic])];
}

export function cssFontFamily(typeface: string | undefined): string {
  return fontStack(typeface)
    .map((f) => (GENERIC.has(f) ? f : `"${f.replace(/"/g, '')}"`))
    .join(', ');
}

/** Width of a slide in points; 720 for the usual 10-inch slide. */
export function slideWidthPt(cx: number): number {
  return cx / 12700;
}

/**
 * Font size in percent of the view width: s points of the slide's width in points, so text
 * scales with the view like everything else and keeps its share on wider slides.
 */
export function fontSizeCqw(points: number, factor = 1, widthPt = 720): number {
  return (points * factor * 100) / widthPt;
}
