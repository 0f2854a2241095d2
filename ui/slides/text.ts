// Text of a shape: paragraphs with their level's inherited style (see styles.ts), bullets and
// numbering, indents and spacing; runs, line breaks and fields with their resolved colour, size,
// weight, decoration and typeface.
import { attr, decodeEntities, findElement } from '../presentation';
import type { Align, Bullet, Paragraph, Run } from './model';
import { autoNumber } from './numbering';
import { overlayParagraph, overlayRun, type LevelStyle, type ListStyle } from './styles';
import { colorOf, type ThemeColors } from './theme';

export interface TextContext {
  readonly theme: ThemeColors;
  /** Theme fonts by reference (`+mj-lt`, …). */
  readonly fonts: ReadonlyMap<string, string>;
  /** The shape's list style, levels 1 to 9, every inherited layer applied. */
  readonly list: ListStyle;
  readonly defaultColor: string;
  readonly slideNumber: number;
  /** `normAutofit`: share of the font size and of the line spacing kept. */
  readonly fontScale: number;
  readonly lineScale: number;
}

/** Relative luminance of `#RRGGBB`, 0 to 1. */
export function luminance(color: string): number {
  const n = parseInt(color.slice(1, 7), 16);
  return (0.2126 * ((n >> 16) & 255) + 0.7152 * ((n >> 8) & 255) + 0.0722 * (n & 255)) / 255;
}

export function clampLineSpacing(pct: number | undefined): number {
  if (pct === undefined || !Number.isFinite(pct) || pct === 0) return 1;
  return Math.min(3, Math.max(0.45, pct / 100000));
}

const CJK = /[\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef]/;

/** The typeface for a text: `a:ea` for East Asian characters, `a:latin` otherwise; theme references resolved. */
export function typefaceFor(style: LevelStyle, text: string, fonts: ReadonlyMap<string, string>): string | undefined {
  const face = (kind: string) => {
    const value = attr(style.rParts[kind] ?? '', 'typeface');
    const resolved = value?.startsWith('+') ? fonts.get(value) : value;
    return resolved?.trim() ? resolved : undefined;
  };
  return CJK.test(text) ? (face('ea') ?? face('latin')) : (face('latin') ?? face('ea'));
}

function points(value: string | undefined, scale = 1): number | undefined {
  const n = Number(value);
  return value !== undefined && Number.isFinite(n) && n > 0 ? (n / 100) * scale : undefined;
}

const EMU_PER_PT = 12700;

function emuPt(value: string | undefined): number {
  const n = Number(value);
  return Number.isFinite(n) ? n / EMU_PER_PT : 0;
}

/** Space before or after in points: `a:spcPts`, or `a:spcPct` of the font size. */
function spacingPts(part: string | undefined, fontPt: number): number {
  if (!part) return 0;
  const pts = /<a:spcPts\b[^>]*\sval="([^"]*)"/.exec(part)?.[1];
  if (pts !== undefined) return Number(pts) / 100 || 0;
  const pct = /<a:spcPct\b[^>]*\sval="([^"]*)"/.exec(part)?.[1];
  return pct !== undefined ? ((Number(pct) || 0) / 100000) * fontPt : 0;
}

/** Line spacing as a multiple of the font size. */
function lineSpacingOf(part: string | undefined, fontPt: number, lineScale: number): number {
  if (!part) return 1;
  const pts = /<a:spcPts\b[^>]*\sval="([^"]*)"/.exec(part)?.[1];
  if (pts !== undefined) return clampLineSpacing(((Number(pts) / 100 / (fontPt * 1.2)) * 100000) | 0);
  const pct = /<a:spcPct\b[^>]*\sval="([^"]*)"/.exec(part)?.[1];
  return clampLineSpacing(pct === undefined ? undefined : Number(pct) * lineScale);
}

const ALIGN: Record<string, Align> = { ctr: 'center', r: 'right', just: 'left', dist: 'left' };

function runOf(text: string, style: LevelStyle, context: TextContext): Run {
  const { r, rParts } = style;
  const fill = rParts.fill;
  const highlight = rParts.highlight ? colorOf(rParts.highlight, context.theme) : undefined;
  const fontFamily = typefaceFor(style, text, context.fonts);
  const size = points(r.sz, context.fontScale);
  const baseline = Number(r.baseline) / 1000;
  const spacing = Number(r.spc) / 100;
  return {
    text,
    color: (fill && !fill.startsWith('<a:noFill') ? colorOf(fill, context.theme) : undefined) ?? context.defaultColor,
    ...(highlight && luminance(highlight) < 0.94 && { backgroundColor: highlight }),
    bold: r.b === '1' || r.b === 'true',
    italic: r.i === '1' || r.i === 'true',
    ...(size !== undefined && { fontSizePt: size }),
    ...(fontFamily && { fontFamily }),
    ...(r.u && r.u !== 'none' && { underline: true }),
    ...(r.strike && r.strike !== 'noStrike' && { strike: true }),
    ...(baseline && Number.isFinite(baseline) && { baseline }),
    ...((r.cap === 'all' || r.cap === 'small') && { caps: r.cap }),
    ...(spacing && Number.isFinite(spacing) && { spacingPt: spacing }),
  };
}

const PIECE = /<a:(r|fld)\b[\s\S]*?<\/a:\1>|<a:br\b[^>]*?(?:\/>|>[\s\S]*?<\/a:br>)/g;
const T_CONTENT = /<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>|<a:t(?:\s[^>]*)?\/>/;

/** Counters of automatic numbering across the paragraphs of one text body. */
export type NumberingState = { scheme?: string; count: number }[];

function bulletOf(
  style: LevelStyle,
  level: number,
  numbering: NumberingState,
  first: Run | undefined,
  context: TextContext,
): Bullet | undefined {
  const bullet = style.pParts.bullet;
  const kind = bullet ? /<a:(bu\w+)/.exec(bullet)?.[1] : undefined;
  // Deeper levels restart when an outer paragraph comes between.
  numbering.length = Math.min(numbering.length, level + 1);
  if (kind !== 'buAutoNum') numbering[level] = { count: 0 };
  if (!kind || kind === 'buNone' || !first) return undefined;
  let text: string;
  if (kind === 'buAutoNum') {
    const scheme = attr(bullet!, 'type') ?? 'arabicPeriod';
    const start = Number(attr(bullet!, 'startAt') ?? 1) || 1;
    const current = numbering[level];
    const count = current?.scheme === scheme ? current.count + 1 : start;
    numbering[level] = { scheme, count };
    text = autoNumber(scheme, count);
  } else if (kind === 'buChar') text = attr(bullet!, 'char') ?? '•';
  else text = '•';
  const { pParts } = style;
  const color = pParts.buClr?.startsWith('<a:buClr>') ? colorOf(pParts.buClr, context.theme) : undefined;
  const pct = /<a:buSzPct\b[^>]*\sval="([^"]*)"/.exec(pParts.buSz ?? '')?.[1];
  const pts = /<a:buSzPts\b[^>]*\sval="([^"]*)"/.exec(pParts.buSz ?? '')?.[1];
  const font = pParts.buFont?.startsWith('<a:buFont') ? attr(pParts.buFont, 'typeface') : undefined;
  const runSize = first.fontSizePt ?? 18;
  const sizePt = pts ? Number(pts) / 100 : pct ? (runSize * Number(pct)) / 100000 : runSize;
  return {
    text: symbolBullet(text, font),
    color: color ?? first.color,
    sizePt,
    ...(font && !/wingdings|symbol/i.test(font) && { fontFamily: font }),
  };
}

// Symbol-font bullets drawn with the ordinary characters they stand for.
const SYMBOLS: Record<string, string> = {
  '§': '■',
  Ø: '➢',
  ü: '✓',
  q: '❑',
  v: '❖',
  n: '■',
  l: '●',
  o: '○',
  Ÿ: '•',
  '·': '•',
};

function symbolBullet(char: string, font: string | undefined): string {
  return font && /wingdings|symbol/i.test(font) ? (SYMBOLS[char] ?? '•') : char;
}

/** One paragraph; `numbering` carries automatic numbers from paragraph to paragraph. */
export function readParagraph(p: string, context: TextContext, numbering: NumberingState = []): Paragraph | undefined {
  const pPr = findElement(p, 'a:pPr')?.text;
  const level = Math.min(8, Math.max(0, Number(attr(pPr ?? '', 'lvl')) || 0));
  const style = overlayParagraph(context.list[level], pPr);
  const end = /<a:endParaRPr\b[^>]*>/.exec(p)?.[0];
  const runs: Run[] = [];
  let sawRun = false;
  for (const m of p.matchAll(PIECE)) {
    if (m[0].startsWith('<a:br')) {
      runs.push(runOf('\n', overlayRun(style, findElement(m[0], 'a:rPr')?.text), context));
      continue;
    }
    const t = T_CONTENT.exec(m[0]);
    if (!t) continue;
    sawRun = true;
    const runStyle = overlayRun(style, findElement(m[0], 'a:rPr')?.text);
    const type = m[1] === 'fld' ? attr(m[0], 'type') : undefined;
    const text = type === 'slidenum' ? String(context.slideNumber) : decodeEntities(t[1] ?? '');
    if (text !== '') runs.push(runOf(text, runStyle, context));
  }
  const endStyle = overlayRun(style, end);
  const paragraphSize = points(endStyle.r.sz, context.fontScale);
  const fontPt = Math.max(...runs.map((r) => r.fontSizePt ?? 0), paragraphSize ?? 0) || 18;
  const lineSpacing = lineSpacingOf(style.pParts.lnSpc, fontPt, context.lineScale);
  const marL = emuPt(style.p.marL);
  const indent = emuPt(style.p.indent);
  const base = {
    align: ALIGN[style.p.algn ?? ''] ?? 'left',
    lineSpacing,
    spaceBeforePt: spacingPts(style.pParts.spcBef, fontPt),
    spaceAfterPt: spacingPts(style.pParts.spcAft, fontPt),
    ...(marL && { marginLeftPt: marL }),
    ...(indent && { indentPt: indent }),
  };
  const visible = runs.some((r) => r.text.trim() !== '');
  const bullet = bulletOf(style, level, numbering, visible ? runs[0] : undefined, context);
  if (visible) return { runs, ...base, ...(bullet && { bullet }) };
  if (runs.length) {
    const largest = Math.max(...runs.map((r) => r.fontSizePt ?? 0));
    const height = Math.max(largest, paragraphSize ?? 0, 14);
    return { runs: [], ...base, spacer: true, spacerHeightPt: height * lineSpacing };
  }
  if (sawRun) return { runs: [], ...base, spacer: true, spacerHeightPt: (paragraphSize ?? 14) * lineSpacing };
  return undefined;
}
