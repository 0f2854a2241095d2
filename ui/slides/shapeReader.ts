// A `p:sp` read into a shape layer: its box, fill, outline and geometry, and its text with
// every inherited layer of style applied (placeholder chain, master text styles, the
// presentation's default text style).
import { attr, findElement, findElements } from '../presentation';
import type { Box, ShapeLayer, SlideSize } from './model';
import { inheritanceChain, mergedBodyPr, placeholdersOf, type Placeholder } from './placeholders';
import { EMPTY_LIST, overlayList, styleKind, type ListStyle } from './styles';
import { readParagraph, type NumberingState, type TextContext } from './text';
import type { ThemeColors } from './theme';

export interface TextStyles {
  readonly layout: readonly Placeholder[];
  readonly master: readonly Placeholder[];
  readonly titleStyle: ListStyle;
  readonly bodyStyle: ListStyle;
  readonly otherStyle: ListStyle;
  /** Shapes that are not placeholders: the master's other style under the presentation's default. */
  readonly plain: ListStyle;
}

function readStyles(presentation: string, layoutXml: string, master: string): TextStyles {
  const defaults = overlayList(EMPTY_LIST, findElement(presentation, 'p:defaultTextStyle')?.text);
  const style = (kind: string) => overlayList(defaults, findElement(master, `p:${kind}`)?.text);
  const other = findElement(master, 'p:otherStyle')?.text;
  return {
    layout: placeholdersOf(layoutXml),
    master: placeholdersOf(master),
    titleStyle: style('titleStyle'),
    bodyStyle: style('bodyStyle'),
    otherStyle: style('otherStyle'),
    plain: overlayList(overlayList(EMPTY_LIST, other), findElement(presentation, 'p:defaultTextStyle')?.text),
  };
}

// Keyed by the part texts themselves: a package hands out the same string for a part every time.
const known = new Map<string, Map<string, Map<string, TextStyles>>>();

function level<T>(map: Map<string, T>, key: string, make: () => T): T {
  let found = map.get(key);
  if (found === undefined) {
    if (map.size > 16) map.clear();
    map.set(key, (found = make()));
  }
  return found;
}

/** The text styles a slide's shapes start from, read once per presentation, master and layout. */
export function readTextStyles(presentation: string, layoutXml = '', masterXml = ''): TextStyles {
  const byMaster = level(known, presentation, () => new Map<string, Map<string, TextStyles>>());
  const byLayout = level(byMaster, masterXml, () => new Map<string, TextStyles>());
  return level(byLayout, layoutXml, () => readStyles(presentation, layoutXml, masterXml));
}

export interface ShapeContext {
  readonly size: SlideSize;
  readonly theme: ThemeColors;
  readonly fonts: ReadonlyMap<string, string>;
  readonly styles: TextStyles;
  readonly slideNumber: number;
  readonly defaultColor: string;
}

const DEFAULT_INSETS = { lIns: 91440, tIns: 45720, rIns: 91440, bIns: 45720 };

function insetPct(bodyPr: string, name: keyof typeof DEFAULT_INSETS, size: SlideSize): number {
  const raw = attr(bodyPr, name);
  const value = raw === undefined ? DEFAULT_INSETS[name] : Number(raw);
  return Number.isFinite(value) ? (value / size.cx) * 100 : 0;
}

/** The list style of a shape: its kind's master style, then master, layout and own list styles. */
function listOf(type: string | undefined, chain: readonly string[], styles: TextStyles): ListStyle {
  let list = type ? styles[styleKind(type)] : styles.plain;
  // A theme style's font colour stands above the master's and presentation's text styles.
  const fontRef = /<a:fontRef\b[^>]*>[\s\S]*?<\/a:fontRef>/.exec(chain[0])?.[0];
  if (fontRef && /Clr\b/.test(fontRef))
    list = list.map((level) => ({ ...level, rParts: { ...level.rParts, fill: fontRef } }));
  for (let i = chain.length - 1; i >= 0; i--) {
    const body = findElement(chain[i], 'p:txBody')?.text;
    list = overlayList(list, body ? findElement(body, 'a:lstStyle')?.text : undefined);
  }
  return list;
}

/** The box of a shape: its own, else the nearest in its placeholder chain. */
export function chainBox(chain: readonly string[], read: (xml: string) => Box | undefined): Box | undefined {
  for (const xml of chain) {
    const box = read(xml);
    if (box) return box;
  }
  return undefined;
}

/** The text part of a shape layer. */
export function readShapeText(
  element: string,
  context: ShapeContext,
): Pick<ShapeLayer, 'paragraphs' | 'valign' | 'autoFit' | 'wrapNone' | 'paddingPct'> & { chain: string[] } {
  const { type, chain } = inheritanceChain(element, context.styles.layout, context.styles.master);
  const { attributes: bodyPr, autofit } = mergedBodyPr(chain);
  const body = findElement(element, 'p:txBody')?.text ?? '';
  const norm = autofit?.startsWith('<a:normAutofit') ? autofit : undefined;
  const fontScale = Number(attr(norm ?? '', 'fontScale') ?? 100000) / 100000 || 1;
  const lineScale = 1 - (Number(attr(norm ?? '', 'lnSpcReduction') ?? 0) / 100000 || 0);
  const textContext: TextContext = {
    theme: context.theme,
    fonts: context.fonts,
    list: listOf(type, chain, context.styles),
    defaultColor: context.defaultColor,
    slideNumber: context.slideNumber,
    fontScale,
    lineScale,
  };
  const numbering: NumberingState = [];
  const paragraphs = findElements(body, 'a:p')
    .map((p) => readParagraph(p.text, textContext, numbering))
    .filter((p) => p !== undefined);
  const anchor = attr(bodyPr, 'anchor');
  // A box without text keeps no insets: a thin bar must not grow by them.
  const inset = (name: keyof typeof DEFAULT_INSETS) => (paragraphs.length ? insetPct(bodyPr, name, context.size) : 0);
  return {
    chain,
    paragraphs,
    valign: paragraphs.length && anchor === 'ctr' ? 'middle' : paragraphs.length && anchor === 'b' ? 'bottom' : 'top',
    autoFit: !!autofit?.startsWith('<a:spAutoFit'),
    wrapNone: attr(bodyPr, 'wrap') === 'none',
    paddingPct: {
      top: inset('tIns'),
      right: inset('rIns'),
      bottom: inset('bIns'),
      left: inset('lIns'),
    },
  };
}
