// Pictures and tables of a slide, and the media handles they open.
import {
  attr,
  decodeEntities,
  findElement,
  imageHandles,
  parseRelationships,
  pictureType,
  relsPartName,
  resolveTarget,
  type OpenPackage,
} from '../presentation';
import type { Box, Crop, Layer } from './model';

/** Opens media parts as displayable handles, each part once per read. */
export class MediaOpener {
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

export function elementId(element: string): number {
  return Number(attr(/<p:cNvPr(?=[\s/>])[^>]*>/.exec(element)?.[0] ?? '', 'id'));
}

function cropOf(blipFill: string): Crop | undefined {
  const rect = /<a:srcRect\b[^>]*>/.exec(blipFill)?.[0];
  if (!rect) return undefined;
  const side = (name: string) => (Number(attr(rect, name)) || 0) / 1000;
  const crop = { l: side('l'), t: side('t'), r: side('r'), b: side('b') };
  return crop.l || crop.t || crop.r || crop.b ? crop : undefined;
}

export function readPicture(element: string, box: Box, owner: string, media: MediaOpener): Layer | undefined {
  // An SVG picture is drawn as SVG; the bitmap beside it is for readers that cannot.
  const svg = /<asvg:svgBlip\b[^>]*\sr:embed="([^"]*)"/.exec(element)?.[1];
  const embed = svg ?? /\sr:embed="([^"]*)"/.exec(element)?.[1];
  const url = embed ? media.open(owner, embed) : undefined;
  if (!url) return undefined;
  const blipFill = findElement(element, 'p:blipFill')?.text ?? element;
  const amt = Number(/<a:alphaModFix\b[^>]*\samt="(\d+)"/.exec(blipFill)?.[1] ?? 100000) / 100000;
  const opacity = Number.isFinite(amt) && amt < 1 ? Math.max(0, amt) : undefined;
  const hasCrop = /<a:srcRect(?=[\s/>])/.test(blipFill);
  const stretched = /<a:stretch(?=[\s/>])/.test(blipFill);
  const fit = hasCrop && !stretched ? 'contain' : 'fill';
  // A cropped, stretched picture shows only its kept part.
  const crop = fit === 'fill' ? cropOf(blipFill) : undefined;
  return {
    kind: 'image',
    url,
    elementId: elementId(element),
    fit,
    ...box,
    ...(crop && { crop }),
    ...(opacity !== undefined && { opacity }),
  };
}

/** The part a relationship id of `owner` leads to. */
function partOf(pkg: OpenPackage, owner: string, id: string | undefined): string | undefined {
  const rel = id ? parseRelationships(pkg.text(relsPartName(owner))).find((r) => r.id === id) : undefined;
  return rel && !rel.external ? resolveTarget(owner, rel.target) : undefined;
}

export type FrameContent =
  | { readonly kind: 'table' }
  | { readonly kind: 'picture'; readonly embed: string }
  | { readonly kind: 'diagram'; readonly part: string; readonly tree: string }
  | { readonly kind: 'standIn'; readonly what: 'chart' | 'diagram' | 'object'; readonly title?: string };

/**
 * What a graphic frame holds: a table; the picture it carries for an embedded object; a diagram's
 * drawing (its shapes in the frame's coordinates, written as slide shapes); else what it is, with
 * a chart's title, for a labelled box.
 */
export function frameContent(pkg: OpenPackage, owner: string, element: string): FrameContent {
  if (/<a:tbl(?=[\s>])/.test(element)) return { kind: 'table' };
  const embed = /<a:blip\b[^>]*\sr:embed="([^"]*)"/.exec(element)?.[1];
  if (embed) return { kind: 'picture', embed };
  const uri = attr(/<a:graphicData\b[^>]*>/.exec(element)?.[0] ?? '', 'uri') ?? '';
  if (uri.endsWith('/chart') || uri.includes('chartex')) {
    const part = partOf(pkg, owner, /<c(?:x)?:chart\b[^>]*\sr:id="([^"]*)"/.exec(element)?.[1]);
    const xml = part ? pkg.text(part) : undefined;
    const title = xml ? findElement(xml, 'c:title')?.text : undefined;
    const text = title ? [...title.matchAll(/<a:t>([^<]*)<\/a:t>/g)].map((m) => decodeEntities(m[1])).join('') : '';
    return { kind: 'standIn', what: 'chart', ...(text.trim() && { title: text.trim() }) };
  }
  if (uri.endsWith('/diagram')) {
    const data = partOf(pkg, owner, /\sr:dm="([^"]*)"/.exec(element)?.[1]);
    const relId = data ? attr(/<dsp:dataModelExt\b[^>]*>/.exec(pkg.text(data) ?? '')?.[0] ?? '', 'relId') : undefined;
    const part = partOf(pkg, owner, relId);
    const drawing = part ? pkg.text(part) : undefined;
    if (part && drawing) return { kind: 'diagram', part, tree: drawing.replace(/<(\/?)dsp:/g, '<$1p:') };
    return { kind: 'standIn', what: 'diagram' };
  }
  return { kind: 'standIn', what: 'object' };
}
