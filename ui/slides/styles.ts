// Text styles as an office suite layers them: the presentation's default text style, the
// master's title, body or other style, the master's and the layout's placeholder list styles,
// the shape's own list style and finally the paragraph's and the run's own properties. Each
// layer overrides what it states and leaves the rest to the layer beneath.

export interface LevelStyle {
  /** Paragraph attributes (`marL`, `indent`, `algn`, …). */
  readonly p: Readonly<Record<string, string>>;
  /** Paragraph parts by kind: `lnSpc`, `spcBef`, `spcAft`, `buClr`, `buSz`, `buFont`, `bullet`. */
  readonly pParts: Readonly<Record<string, string>>;
  /** Run attributes (`sz`, `b`, `u`, `baseline`, …). */
  readonly r: Readonly<Record<string, string>>;
  /** Run parts by kind: `fill`, `latin`, `ea`, `highlight`. */
  readonly rParts: Readonly<Record<string, string>>;
}

/** Levels 1 to 9. */
export type ListStyle = readonly LevelStyle[];

export const EMPTY_LEVEL: LevelStyle = { p: {}, pParts: {}, r: {}, rParts: {} };
export const EMPTY_LIST: ListStyle = Array.from({ length: 9 }, () => EMPTY_LEVEL);

const ATTRIBUTE = /\s([\w:]+)\s*=\s*"([^"]*)"/g;

/** The attributes of a start tag, namespace declarations left out. */
export function attributesOf(tag: string): Record<string, string> {
  const out: Record<string, string> = {};
  const end = tag.indexOf('>');
  const head = end < 0 ? tag : tag.slice(0, end);
  for (const m of head.matchAll(ATTRIBUTE)) if (!m[1].startsWith('xmlns')) out[m[1]] = m[2];
  return out;
}

const P_PARTS: readonly [RegExp, string][] = [
  [/<a:lnSpc>[\s\S]*?<\/a:lnSpc>/, 'lnSpc'],
  [/<a:spcBef>[\s\S]*?<\/a:spcBef>/, 'spcBef'],
  [/<a:spcAft>[\s\S]*?<\/a:spcAft>/, 'spcAft'],
  [/<a:buClrTx\/>|<a:buClr>[\s\S]*?<\/a:buClr>/, 'buClr'],
  [/<a:buSzTx\/>|<a:buSz(?:Pct|Pts)\b[^>]*>/, 'buSz'],
  [/<a:buFontTx\/>|<a:buFont\b[^>]*>/, 'buFont'],
  [/<a:buNone\/>|<a:buAutoNum\b[^>]*>|<a:buChar\b[^>]*>|<a:buBlip>/, 'bullet'],
];

const FACES = [
  ['latin', /<a:latin\b[^>]*>/],
  ['ea', /<a:ea\b[^>]*>/],
  ['sym', /<a:sym\b[^>]*>/],
] as const;
const DEF_RPR = /<a:defRPr\b[^>]*\/>|<a:defRPr\b[^>]*>[\s\S]*?<\/a:defRPr>/;

/** Run properties over a base: attributes, fill, typefaces and highlight. */
export function overlayRun(base: LevelStyle, rPr: string | undefined): LevelStyle {
  if (!rPr) return base;
  const r = { ...base.r, ...attributesOf(rPr) };
  const rParts = { ...base.rParts };
  // Outline and highlight hold colours of their own.
  const own = rPr.replace(/<a:ln\b[\s\S]*?<\/a:ln>/, '').replace(/<a:highlight>[\s\S]*?<\/a:highlight>/, '');
  const fill = /<a:noFill\/>|<a:solidFill>[\s\S]*?<\/a:solidFill>|<a:gradFill\b[\s\S]*?<\/a:gradFill>/.exec(own)?.[0];
  if (fill) rParts.fill = fill;
  for (const [kind, re] of FACES) {
    const tag = re.exec(own)?.[0];
    if (tag) rParts[kind] = tag;
  }
  const highlight = /<a:highlight>[\s\S]*?<\/a:highlight>/.exec(rPr)?.[0];
  if (highlight) rParts.highlight = highlight;
  return { ...base, r, rParts };
}

/** Paragraph properties (`a:pPr` or `a:lvlNpPr`) over a base, their `a:defRPr` included. */
export function overlayParagraph(base: LevelStyle, pPr: string | undefined): LevelStyle {
  if (!pPr) return base;
  const p = { ...base.p, ...attributesOf(pPr) };
  const pParts = { ...base.pParts };
  const defRPr = DEF_RPR.exec(pPr)?.[0];
  const body = defRPr ? pPr.replace(defRPr, '') : pPr;
  for (const [re, kind] of P_PARTS) {
    const m = re.exec(body)?.[0];
    if (m) pParts[kind] = m;
  }
  return overlayRun({ ...base, p, pParts }, defRPr);
}

const LEVELS = Array.from(
  { length: 9 },
  (_, i) => new RegExp(`<a:lvl${i + 1}pPr\\b[^>]*\\/>|<a:lvl${i + 1}pPr\\b[^>]*>[\\s\\S]*?<\\/a:lvl${i + 1}pPr>`),
);
const DEF_PPR = /<a:defPPr\b[^>]*\/>|<a:defPPr\b[^>]*>[\s\S]*?<\/a:defPPr>/;
const overlays = new WeakMap<ListStyle, Map<string, ListStyle>>();

/** A list style (`a:lstStyle`, `p:titleStyle`, `a:defaultTextStyle`, …) over a base; each pair read once. */
export function overlayList(base: ListStyle, list: string | undefined): ListStyle {
  if (!list || !/<a:(?:lvl\dpPr|defPPr)\b/.test(list)) return base;
  let known = overlays.get(base);
  if (!known) overlays.set(base, (known = new Map()));
  let found = known.get(list);
  if (!found) {
    if (known.size > 64) known.clear();
    const all = DEF_PPR.exec(list)?.[0];
    found = base.map((level, i) => overlayParagraph(overlayParagraph(level, all), LEVELS[i].exec(list)?.[0]));
    known.set(list, found);
  }
  return found;
}

/** Which of the master's text styles a placeholder type starts from. */
export function styleKind(type: string | undefined): 'titleStyle' | 'bodyStyle' | 'otherStyle' {
  if (type === 'title' || type === 'ctrTitle') return 'titleStyle';
  if (!type || type === 'dt' || type === 'ftr' || type === 'sldNum' || type === 'hdr') return 'otherStyle';
  return 'bodyStyle';
}
