// Element operations on slide parts: texts, runs, backgrounds, section markers, pictures.
import { attr, decodeEntities, escapeXml, findElement, findElements, insertBeforeEndTag, setAttr, splice } from './xml';

/** Text elements: local name `t` with any prefix or none. */
const TEXT_ELEMENT = /<((?:[\w.-]+:)?t)(\s[^>]*)?>([\s\S]*?)<\/\1>/g;

function normaliseText(raw: string): string {
  return decodeEntities(raw.replace(/\s+/g, ' ').trim());
}

export function extractTexts(xml: string): string[] {
  const texts: string[] = [];
  for (const m of xml.matchAll(TEXT_ELEMENT)) {
    const text = normaliseText(m[3]);
    if (text) texts.push(text);
  }
  return texts;
}

/** Empties every text element with non-blank content; whitespace-only content is left. */
export function clearSlideTexts(xml: string): string {
  return xml.replace(TEXT_ELEMENT, (whole, name: string, attrs: string | undefined, content: string) =>
    content.trim() ? `<${name}${attrs ?? ''}></${name}>` : whole,
  );
}

/** Values for the text elements: the title, then the snippet split at line feeds and " · ". */
function textValues(title: string, snippet: string): string[] {
  return [title, ...snippet.split(/\n| · /)].map((v) => v.trim()).filter(Boolean);
}

export function applyTextsToSlideXml(xml: string, title: string, snippet: string): string {
  const values = textValues(title, snippet);
  let counted = 0;
  return xml.replace(TEXT_ELEMENT, (whole, name: string, attrs: string | undefined, content: string) => {
    if (!content.trim()) return whole;
    const value = values[counted++];
    return value === undefined ? whole : `<${name}${attrs ?? ''}>${escapeXml(value)}</${name}>`;
  });
}

export interface IndexedTextReplacement {
  readonly textIndex: number;
  readonly text: string;
  readonly fontSizePt?: number;
}

const RUN = /<a:r>([\s\S]*?)<\/a:r>/g;
const RUN_TEXT = /(<a:t(?:\s[^>]*)?>)([\s\S]*?)(<\/a:t>)/;

export function applyIndexedTextReplacementsToSlideXml(
  xml: string,
  replacements: readonly IndexedTextReplacement[],
): string {
  const byIndex = new Map<number, IndexedTextReplacement>();
  for (const r of replacements) byIndex.set(r.textIndex, r);
  if (!byIndex.size) return xml;
  let counted = 0;
  return xml.replace(RUN, (whole, inner: string) => {
    const text = RUN_TEXT.exec(inner);
    if (!text || text[2] === '') return whole;
    const replacement = byIndex.get(counted++);
    if (!replacement) return whole;
    let body = inner.replace(
      RUN_TEXT,
      (_, open: string, _old: string, close: string) => open + escapeXml(replacement.text) + close,
    );
    if (replacement.fontSizePt !== undefined && Number.isFinite(replacement.fontSizePt)) {
      const sz = String(Math.round(replacement.fontSizePt * 100));
      body = body.replace(/<a:rPr(?=[\s/>])[^>]*>/, (tag) =>
        / sz="[^"]*"/.test(tag)
          ? tag.replace(/ sz="[^"]*"/, ` sz="${sz}"`)
          : tag.replace('<a:rPr', `<a:rPr sz="${sz}"`),
      );
    }
    return `<a:r>${body}</a:r>`;
  });
}

// --- background -----------------------------------------------------------------------------

export interface SlideBackground {
  readonly kind: 'none' | 'solid' | 'image';
  readonly color?: string;
  /** Relationship id of an image background. */
  readonly embedId?: string;
}

export function readBackground(xml: string): SlideBackground {
  const bg = findElement(xml, 'p:bg');
  if (!bg) return { kind: 'none' };
  const solid = /<a:solidFill\b[^>]*>\s*<a:srgbClr\b[^>]*\sval="([0-9A-Fa-f]{6})"/.exec(bg.text);
  if (solid) return { kind: 'solid', color: solid[1].toUpperCase() };
  const embedId = backgroundEmbedId(bg.text);
  return embedId ? { kind: 'image', embedId } : { kind: 'none' };
}

/** First `a:blip r:embed` inside `p:bg`, else the first `r:embed` there. */
export function backgroundEmbedId(bgXml: string): string | undefined {
  return /<a:blip\b[^>]*\sr:embed="([^"]*)"/.exec(bgXml)?.[1] ?? /\sr:embed="([^"]*)"/.exec(bgXml)?.[1];
}

export function solidBackgroundXml(color: string): string {
  const val = color.replace(/^#/, '').toUpperCase();
  return `<p:bg><p:bgPr><a:solidFill><a:srgbClr val="${escapeXml(val)}"/></a:solidFill></p:bgPr></p:bg>`;
}

export function pictureBackgroundXml(embedId: string): string {
  return (
    `<p:bg><p:bgPr><a:blipFill><a:blip r:embed="${escapeXml(embedId)}"><a:alphaModFix/></a:blip>` +
    '<a:stretch><a:fillRect/></a:stretch></a:blipFill></p:bgPr></p:bg>'
  );
}

/**
 * Replaces `p:bg`, or inserts it as the first child of `p:cSld`. The start tag may carry
 * attributes (other writers name their slides there); skipping such slides would drop the
 * user's background without a word.
 */
export function setBackground(xml: string, bgXml: string): string {
  const bg = findElement(xml, 'p:bg');
  if (bg) return splice(xml, bg, bgXml);
  const cSld = /<p:cSld(?=[\s>])[^>]*>/.exec(xml);
  if (!cSld || cSld[0].endsWith('/>')) return xml;
  const at = cSld.index + cSld[0].length;
  return xml.slice(0, at) + bgXml + xml.slice(at);
}

// --- relationship references ------------------------------------------------------------------

/** Every `r:embed`, in document order, outside `p:bg`. */
export function pictureEmbedIds(xml: string): string[] {
  const bg = findElement(xml, 'p:bg');
  const outside = bg ? xml.slice(0, bg.start) + xml.slice(bg.end) : xml;
  return [...outside.matchAll(/\sr:embed="([^"]*)"/g)].map((m) => m[1]);
}

/**
 * Rewrites relationship references (`r:embed`, `r:link`, `r:id` and the other `r:` attributes
 * such as diagram parts) in one pass, so that a renamed id is never renamed twice.
 */
export function renameRelIds(xml: string, renamed: ReadonlyMap<string, string>): string {
  if (!renamed.size) return xml;
  return xml.replace(/(\sr:[A-Za-z]+=")([^"]*)"/g, (whole, head: string, id: string) => {
    const next = renamed.get(id);
    return next === undefined ? whole : `${head}${next}"`;
  });
}

// --- section markers --------------------------------------------------------------------------

export const SECTION_MARKER_PREFIX = 'pelorin-section:';

export function readSectionMarker(xml: string): string | undefined {
  const m = /\sdescr="pelorin-section:([^"]*)"/.exec(xml);
  const id = m ? decodeEntities(m[1]).trim() : '';
  return id || undefined;
}

export function writeSectionMarker(xml: string, sectionId: string): string {
  const value = `${SECTION_MARKER_PREFIX}${escapeXml(sectionId.replace(/"/g, ''))}`;
  // A marker written after the self-closing slash is misplaced; move it in front of the slash.
  xml = xml.replace(/\/\s*(descr="pelorin-section:[^"]*")\s*>/, ' $1/>');
  if (/\sdescr="pelorin-section:[^"]*"/.test(xml)) {
    return xml.replace(/(\sdescr=")pelorin-section:[^"]*"/, (_, head: string) => `${head}${value}"`);
  }
  const cNvPr = /<p:cNvPr(?=[\s/>])[^>]*>/.exec(xml);
  if (!cNvPr) return xml;
  return xml.slice(0, cNvPr.index) + setAttr(cNvPr[0], 'descr', value) + xml.slice(cNvPr.index + cNvPr[0].length);
}

export function removeSectionMarkers(xml: string): string {
  return xml.replace(/\s*descr="pelorin-section:[^"]*"/g, '');
}

// --- pictures ---------------------------------------------------------------------------------

export interface PictureBox {
  readonly x: number;
  readonly y: number;
  readonly cx: number;
  readonly cy: number;
}

/** Largest `p:cNvPr` id of the slide (at least 1) plus 1. */
export function nextShapeId(xml: string): number {
  let max = 1;
  for (const found of findElements(xml, 'p:cNvPr')) {
    const id = Number(attr(found.text, 'id'));
    if (Number.isFinite(id)) max = Math.max(max, id);
  }
  return max + 1;
}

export function appendPicture(xml: string, id: number, embedId: string, box: PictureBox): string {
  const pic =
    `<p:pic><p:nvPicPr><p:cNvPr id="${id}" name="Picture ${id}"/>` +
    '<p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>' +
    `<p:blipFill><a:blip r:embed="${escapeXml(embedId)}"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>` +
    `<p:spPr><a:xfrm><a:off x="${box.x}" y="${box.y}"/><a:ext cx="${box.cx}" cy="${box.cy}"/></a:xfrm>` +
    '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>';
  return insertBeforeEndTag(xml, '</p:spTree>', pic);
}
