// Reads a slide's XML into the render model: background through the slide, layout and master;
// pictures, tables, text shapes and plain boxes in document order. Missing parts, links or
// colours make one layer disappear; any other failure gives an empty model.
import {
  attr,
  decodeEntities,
  findElement,
  findElements,
  imageHandles,
  parseRelationships,
  pictureType,
  PRESENTATION_PART,
  relsPartName,
  resolveTarget,
  type OpenPackage,
} from '../presentation';
import { readBox, readerSlideSize } from './elements';
import {
  EMPTY_MODEL,
  type BackgroundLayer,
  type Box,
  type Crop,
  type Layer,
  type RenderModel,
  type ShapeLayer,
  type SlideSize,
  type TableLayer,
} from './model';
import { colorOf, firstPart, gradientCss, partChain, readThemeColors, solidFillColor, type ThemeColors } from './theme';
import {
  defaultsFor,
  defaultTextColor,
  placeholderType,
  readParagraph,
  readPlaceholderDefaults,
  type PlaceholderMap,
  type TextContext,
} from './text';

/** Opens media parts as displayable handles, each part once per read. */
class MediaOpener {
  readonly urls: string[] = [];
  private readonly opened = new Map<string, string>();

  constructor(private readonly pkg: OpenPackage) {}

  /** The handle of the part an `r:embed` id leads to from `owner`, or undefined. */
  open(owner: string, embedId: string): string | undefined {
    const rel = parseRelationships(this.pkg.text(relsPartName(owner))).find((r) => r.id === embedId);
    if (!rel || rel.external) return undefined;
    const path = resolveTarget(owner, rel.target);
    const known = this.opened.get(path);
    if (known !== undefined) return known || undefined;
    const bytes = this.pkg.bytes(path);
    const url = bytes ? imageHandles().create(bytes, pictureType(path)) : '';
    this.opened.set(path, url);
    if (url) this.urls.push(url);
    return url || undefined;
  }
}

interface ReadContext {
  readonly pkg: OpenPackage;
  readonly slidePath: string;
  readonly size: SlideSize;
  readonly theme: ThemeColors;
  readonly placeholders: PlaceholderMap;
  readonly defaultColor: string;
  readonly media: MediaOpener;
}

function backgroundOf(bg: string, owner: string, context: ReadContext): BackgroundLayer | undefined {
  const blip = /<a:blip\b[^>]*\sr:embed="([^"]*)"/.exec(bg)?.[1];
  if (blip) {
    const url = context.media.open(owner, blip);
    if (!url) return undefined;
    const amt = /<a:alphaModFix\b[^>]*\samt="([^"]*)"/.exec(bg)?.[1];
    const opacity = amt === undefined ? undefined : Math.min(1, Math.max(0, Number(amt) / 100000));
    return { kind: 'background', url, ...(opacity !== undefined && Number.isFinite(opacity) && { opacity }) };
  }
  const solid = findElement(bg, 'a:solidFill');
  if (solid) {
    const color = colorOf(solid.text, context.theme);
    return color ? { kind: 'background', color } : undefined;
  }
  const grad = findElement(bg, 'a:gradFill');
  if (grad) {
    const css = gradientCss(grad.text, context.theme);
    return css ? { kind: 'background', css } : undefined;
  }
  // A theme background reference carries its colour directly.
  const ref = findElement(bg, 'p:bgRef');
  const color = ref ? colorOf(ref.text, context.theme) : undefined;
  return color ? { kind: 'background', color } : undefined;
}

function readBackground(parts: readonly [string | undefined, string | undefined][], context: ReadContext) {
  for (const [name, xml] of parts) {
    const bg = xml ? findElement(xml, 'p:bg') : undefined;
    if (name && bg) return backgroundOf(bg.text, name, context);
  }
  return undefined;
}

const ELEMENT_START = /<(p:sp|p:pic|p:graphicFrame)>/g;

/** Every `p:sp`, `p:pic` and `p:graphicFrame`, in document order, group members included. */
function elementsOf(xml: string): { tag: string; text: string }[] {
  const found: { tag: string; text: string }[] = [];
  ELEMENT_START.lastIndex = 0;
  let m: RegExpExecArray | null;
  while ((m = ELEMENT_START.exec(xml))) {
    const close = `</${m[1]}>`;
    const end = xml.indexOf(close, m.index);
    if (end < 0) break;
    found.push({ tag: m[1], text: xml.slice(m.index, end + close.length) });
    ELEMENT_START.lastIndex = end + close.length;
  }
  return found;
}

function boxOf(element: string, size: SlideSize): Box | undefined {
  const spPr = findElement(element, 'p:spPr');
  const box = readBox(spPr ? spPr.text : element);
  if (!box) return undefined;
  return {
    left: (box.x / size.cx) * 100,
    top: (box.y / size.cy) * 100,
    width: (box.cx / size.cx) * 100,
    height: (box.cy / size.cy) * 100,
  };
}

function elementId(element: string): number {
  return Number(attr(/<p:cNvPr(?=[\s/>])[^>]*>/.exec(element)?.[0] ?? '', 'id'));
}

function cropOf(blipFill: string): Crop | undefined {
  const rect = /<a:srcRect\b[^>]*>/.exec(blipFill)?.[0];
  if (!rect) return undefined;
  const side = (name: string) => (Number(attr(rect, name)) || 0) / 1000;
  const crop = { l: side('l'), t: side('t'), r: side('r'), b: side('b') };
  return crop.l || crop.t || crop.r || crop.b ? crop : undefined;
}

function readPicture(element: string, box: Box, context: ReadContext): Layer | undefined {
  const embed = /\sr:embed="([^"]*)"/.exec(element)?.[1];
  const url = embed ? context.media.open(context.slidePath, embed) : undefined;
  if (!url) return undefined;
  const blipFill = findElement(element, 'p:blipFill')?.text ?? element;
  const hasCrop = /<a:srcRect(?=[\s/>])/.test(blipFill);
  const stretched = /<a:stretch(?=[\s/>])/.test(blipFill);
  const fit = hasCrop && !stretched ? 'contain' : 'fill';
  // A cropped, stretched picture shows only its kept part.
  const crop = fit === 'fill' ? cropOf(blipFill) : undefined;
  return { kind: 'image', url, elementId: elementId(element), fit, ...box, ...(crop && { crop }) };
}

function readTable(element: string, box: Box): TableLayer | undefined {
  const table = findElement(element, 'a:tbl');
  if (!table) return undefined;
  const rows = findElements(table.text, 'a:tr').map((tr) => ({
    cells: findElements(tr.text, 'a:tc').map((tc) => ({
      text: [...tc.text.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)].map((m) => decodeEntities(m[1])).join(''),
      bold: /\sb="1"/.test(tc.text),
    })),
  }));
  return rows.length ? { kind: 'table', elementId: elementId(element), rows, ...box } : undefined;
}

function insetPct(bodyPr: string, name: string, size: SlideSize): number {
  const value = Number(attr(bodyPr, name));
  return Number.isFinite(value) ? (value / size.cx) * 100 : 0;
}

function readShape(element: string, box: Box, shapeIndex: number | undefined, context: ReadContext): ShapeLayer {
  const spPr = findElement(element, 'p:spPr')?.text ?? '';
  const ln = findElement(spPr, 'a:ln');
  const fill = solidFillColor(ln ? spPr.replace(ln.text, '') : spPr, context.theme);
  const line = ln && !/<a:noFill(?=[\s/>])/.test(ln.text) ? solidFillColor(ln.text, context.theme) : undefined;
  const name = attr(/<p:cNvPr(?=[\s/>])[^>]*>/.exec(element)?.[0] ?? '', 'name') ?? '';
  const body = findElement(element, 'p:txBody')?.text ?? '';
  const bodyPr = /<a:bodyPr\b[^>]*>/.exec(body)?.[0] ?? '';
  const textContext: TextContext = {
    theme: context.theme,
    defaults: defaultsFor(placeholderType(element), context.placeholders),
    defaultColor: context.defaultColor,
  };
  const paragraphs = findElements(body, 'a:p')
    .map((p) => readParagraph(p.text, textContext))
    .filter((p) => p !== undefined);
  const anchor = attr(bodyPr, 'anchor');
  return {
    kind: 'shape',
    ...(shapeIndex !== undefined && { shapeIndex }),
    elementId: elementId(element),
    ...(fill && { fill }),
    ...(line && { line }),
    ...box,
    paragraphs,
    valign: paragraphs.length && anchor === 'ctr' ? 'middle' : paragraphs.length && anchor === 'b' ? 'bottom' : 'top',
    autoFit: /<a:spAutoFit(?=[\s/>])/.test(body),
    wrapNone: attr(bodyPr, 'wrap') === 'none',
    paddingPct: {
      top: insetPct(bodyPr, 'tIns', context.size),
      right: insetPct(bodyPr, 'rIns', context.size),
      bottom: insetPct(bodyPr, 'bIns', context.size),
      left: insetPct(bodyPr, 'lIns', context.size),
    },
    clipOverflow: name.startsWith('Birthday Name '),
  };
}

function readElements(xml: string, context: ReadContext): Layer[] {
  const layers: Layer[] = [];
  let shapeIndex = 0;
  for (const { tag, text } of elementsOf(xml)) {
    const box = boxOf(text, context.size);
    if (!box) continue;
    if (tag === 'p:pic') {
      const picture = readPicture(text, box, context);
      if (picture) layers.push(picture);
    } else if (tag === 'p:graphicFrame') {
      const table = readTable(text, box);
      if (table) layers.push(table);
    } else if (/<p:txBody(?=[\s>])/.test(text)) {
      layers.push(readShape(text, box, shapeIndex++, context));
    } else {
      const shape = readShape(text, box, undefined, context);
      if (shape.fill || shape.line) layers.push({ ...shape, paragraphs: [] });
    }
  }
  return layers;
}

function readModel(pkg: OpenPackage, slidePath: string, slideXml: string, media: MediaOpener): RenderModel {
  const presentation = pkg.text(PRESENTATION_PART);
  const size = readerSlideSize(presentation);
  const chain = partChain(pkg, slidePath);
  const layoutXml = chain.layout ? pkg.text(chain.layout) : undefined;
  const masterXml = chain.master ? pkg.text(chain.master) : undefined;
  const theme = readThemeColors(chain.theme ? pkg.text(chain.theme) : undefined);
  const firstMaster = firstPart(pkg, /^ppt\/slideMasters\/slideMaster\d+\.xml$/);
  const context: ReadContext = {
    pkg,
    slidePath,
    size,
    theme,
    placeholders: readPlaceholderDefaults([layoutXml, masterXml]),
    defaultColor: defaultTextColor(presentation, firstMaster ? pkg.text(firstMaster) : undefined, theme),
    media,
  };
  const background = readBackground(
    [
      [slidePath, slideXml],
      [chain.layout, layoutXml],
      [chain.master, masterXml],
    ],
    context,
  );
  const tree = findElement(slideXml, 'p:spTree')?.text ?? '';
  return { layers: [...(background ? [background] : []), ...readElements(tree, context)], slideSize: size };
}

/**
 * Reads one slide of an opened package; `slideXml` replaces the stored XML when given. The
 * picture handles of the result belong to the caller (see releaseModel).
 */
export function readSlideModel(pkg: OpenPackage, slidePath: string, slideXml?: string): RenderModel {
  const media = new MediaOpener(pkg);
  try {
    const xml = slideXml ?? pkg.text(slidePath);
    if (xml === undefined) return EMPTY_MODEL;
    return readModel(pkg, slidePath, xml, media);
  } catch (error) {
    console.error('slide could not be read', slidePath, error);
    for (const url of media.urls) imageHandles().revoke(url);
    return EMPTY_MODEL;
  }
}

/** Releases the picture handles held by a model's layers. */
export function releaseModel(model: RenderModel): void {
  const seen = new Set<string>();
  for (const layer of model.layers) {
    const url = 'url' in layer ? layer.url : undefined;
    if (url && !seen.has(url)) {
      seen.add(url);
      imageHandles().revoke(url);
    }
  }
}

/** Shrink factor of an auto-fit text box: how much its text must shrink to fit, at most 1. */
export function autoFitFactor(layer: ShapeLayer, size: SlideSize): number {
  if (!layer.autoFit || !layer.paragraphs.length) return 1;
  const box = (layer.height * ((size.cy / 914400) * 72)) / 100;
  const needed = layer.paragraphs.reduce(
    (sum, p) => sum + Math.max(14, ...p.runs.map((r) => r.fontSizePt ?? 0)) * p.lineSpacing,
    0,
  );
  if (needed <= 0) return 1;
  return Math.min(1, (box / needed) * 0.92);
}
