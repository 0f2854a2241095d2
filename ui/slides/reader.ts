// Reads a slide's XML into the render model: background through the slide, layout and master;
// the master's and layout's own drawings beneath; pictures, tables, text shapes and plain boxes
// in document order, group members placed through their group. Missing parts, links or colours
// make one layer disappear; any other failure gives an empty model.
import { attr, findElement, imageHandles, listSlides, PRESENTATION_PART, type OpenPackage } from '../presentation';
import { readBox, readerSlideSize } from './elements';
import { frameContent, MediaOpener, elementId, readPicture } from './frames';
import { readTable } from './tables';
import {
  EMPTY_MODEL,
  type BackgroundLayer,
  type Box,
  type Layer,
  type RenderModel,
  type ShapeLayer,
  type SlideSize,
} from './model';
import { readLook } from './shapeStyle';
import { chainBox, readShapeText, readTextStyles, type ShapeContext } from './shapeReader';
import { colorMapTag, colorOf, gradientCss, partChain, readThemeColors, readThemeFonts, withColorMap } from './theme';
import { childElements, IDENTITY, groupTransform, type Transform } from './groups';

interface ReadContext extends ShapeContext {
  readonly pkg: OpenPackage;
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

function percentBox(element: string, size: SlideSize, transform: Transform): Box | undefined {
  const spPr = findElement(element, 'p:spPr') ?? findElement(element, 'p:xfrm');
  const box = readBox(spPr ? spPr.text : element);
  if (!box) return undefined;
  return {
    left: ((box.x * transform.sx + transform.dx) / size.cx) * 100,
    top: ((box.y * transform.sy + transform.dy) / size.cy) * 100,
    width: ((box.cx * transform.sx) / size.cx) * 100,
    height: ((box.cy * transform.sy) / size.cy) * 100,
  };
}

function readShape(element: string, tag: string, box: Box | undefined, context: ReadContext) {
  const text = readShapeText(element, context);
  const ownBox = box ?? chainBox(text.chain.slice(1), (xml) => percentBox(xml, context.size, IDENTITY));
  if (!ownBox) return undefined;
  const { cx, cy } = context.size;
  const look = readLook(element, tag, (ownBox.width * cx) / 100, (ownBox.height * cy) / 100, context.theme);
  const name = attr(/<p:cNvPr(?=[\s/>])[^>]*>/.exec(element)?.[0] ?? '', 'name') ?? '';
  const { chain: _chain, ...body } = text;
  const layer: ShapeLayer = {
    kind: 'shape',
    elementId: elementId(element),
    ...dropUndefined(look),
    ...ownBox,
    ...body,
    clipOverflow: name.startsWith('Birthday Name '),
  };
  return layer;
}

function dropUndefined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}

function tableText(context: ReadContext) {
  const { theme, fonts, slideNumber, defaultColor } = context;
  return { theme, fonts, slideNumber, defaultColor, fontScale: 1, lineScale: 1 };
}

interface Walk {
  readonly owner: string;
  /** Drawings of a layout or master: never placeholders, never selectable. */
  readonly inherited: boolean;
  shapeIndex: number;
}

function readElements(xml: string, context: ReadContext, walk: Walk, transform: Transform, layers: Layer[]) {
  for (const { tag, text } of childElements(xml)) {
    if (tag === 'p:grpSp') {
      readElements(text, context, walk, groupTransform(text, transform), layers);
      continue;
    }
    if (walk.inherited && /<p:ph(?=[\s/>])/.test(text)) continue;
    const box = percentBox(text, context.size, transform);
    let layer: Layer | undefined;
    if (tag === 'p:pic') layer = box && readPicture(text, box, walk.owner, context.media);
    else if (tag === 'p:graphicFrame' && box) {
      const content = frameContent(context.pkg, walk.owner, text);
      if (content.kind === 'table')
        layer = readTable(text, box, {
          pkg: context.pkg,
          theme: context.theme,
          text: tableText(context),
          list: context.styles.plain,
        });
      else if (content.kind === 'picture') layer = readPicture(text, box, walk.owner, context.media);
      else if (content.kind === 'standIn')
        layer = {
          kind: 'standIn',
          elementId: elementId(text),
          what: content.what,
          ...box,
          ...(content.title && { title: content.title }),
        };
      else {
        // A diagram's shapes are placed in the frame; they are drawn, not edited, here.
        const frame = readBox(findElement(text, 'p:xfrm')?.text ?? '');
        const moved = frame
          ? { ...transform, dx: transform.dx + frame.x * transform.sx, dy: transform.dy + frame.y * transform.sy }
          : transform;
        readElements(
          findElement(content.tree, 'p:spTree')?.text ?? '',
          context,
          { owner: content.part, inherited: true, shapeIndex: 0 },
          moved,
          layers,
        );
      }
    } else if (/<p:txBody(?=[\s>])/.test(text)) {
      const shape = readShape(text, tag, box, context);
      const indexed = !!box && !walk.inherited && tag === 'p:sp';
      layer = shape && indexed ? { ...shape, shapeIndex: walk.shapeIndex++ } : shape;
    } else {
      const shape = box && readShape(text, tag, box, context);
      if (shape && (shape.fill || shape.line || shape.gradient)) layer = { ...shape, paragraphs: [] };
    }
    if (layer) layers.push(walk.inherited ? ({ ...layer, elementId: -1 } as Layer) : layer);
  }
}

const numbers = new WeakMap<OpenPackage, { presentation: string; order: Map<string, number> }>();

/** The slide's number as shown: its place in the presentation from `firstSlideNum`. */
function slideNumberOf(pkg: OpenPackage, slidePath: string, presentation: string): number {
  let known = numbers.get(pkg);
  if (!known || known.presentation !== presentation) {
    const first = Number(attr(/<p:presentation\b[^>]*>/.exec(presentation)?.[0] ?? '', 'firstSlideNum') ?? 1) || 1;
    const order = new Map<string, number>();
    try {
      listSlides(pkg).forEach((s, i) => order.set(s.slidePath, i + first));
    } catch {
      // A package without a slide list numbers every slide as its first.
    }
    order.set('', first);
    numbers.set(pkg, (known = { presentation, order }));
  }
  return known.order.get(slidePath) ?? known.order.get('')!;
}

const hidesMaster = (xml: string | undefined) =>
  !!xml && /<p:(?:sld|sldLayout)\b[^>]*\sshowMasterSp="(?:0|false)"/.test(xml);

function readModel(pkg: OpenPackage, slidePath: string, slideXml: string, media: MediaOpener): RenderModel {
  const presentation = pkg.text(PRESENTATION_PART) ?? '';
  const size = readerSlideSize(presentation);
  const chain = partChain(pkg, slidePath);
  const layoutXml = chain.layout ? pkg.text(chain.layout) : undefined;
  const masterXml = chain.master ? pkg.text(chain.master) : undefined;
  const themeXml = chain.theme ? pkg.text(chain.theme) : undefined;
  const theme = withColorMap(readThemeColors(themeXml), colorMapTag(slideXml, layoutXml, masterXml));
  const context: ReadContext = {
    pkg,
    size,
    theme,
    fonts: readThemeFonts(themeXml),
    styles: readTextStyles(presentation, layoutXml, masterXml),
    slideNumber: slideNumberOf(pkg, slidePath, presentation),
    defaultColor: '#000000',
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
  const layers: Layer[] = background ? [background] : [];
  const tree = (xml: string | undefined) => (xml ? (findElement(xml, 'p:spTree')?.text ?? '') : '');
  if (!hidesMaster(slideXml)) {
    if (!hidesMaster(layoutXml) && chain.master)
      readElements(tree(masterXml), context, { owner: chain.master, inherited: true, shapeIndex: 0 }, IDENTITY, layers);
    if (chain.layout)
      readElements(tree(layoutXml), context, { owner: chain.layout, inherited: true, shapeIndex: 0 }, IDENTITY, layers);
  }
  readElements(tree(slideXml), context, { owner: slidePath, inherited: false, shapeIndex: 0 }, IDENTITY, layers);
  return { layers, slideSize: size };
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
