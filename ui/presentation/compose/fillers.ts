// Slide fillers: each knows one slide of the church's template and finds its target by element
// id, element name or the template's wording. A missing target leaves the slide as it is.
import { attr, findElements, splice } from '../xml';
import { VERSE_MIN_SIZE, verseFitSize } from './fit';
import {
  bodyPr,
  editShapes,
  escapeText,
  fill,
  findShapeById,
  firstExtent,
  firstOffset,
  paragraphTexts,
  replaceTxBody,
  schemeFill,
  setFirstExtent,
  setFirstOffset,
  shapeName,
  shapeText,
  textElement,
  typefaces,
} from './shapes';

export const ELEMENT = { coverLine: 265, preService: 276, chineseText: 294, englishText: 299 } as const;

function editShapeById(xml: string, id: number, edit: (shape: string) => string): string {
  const shape = findShapeById(xml, id);
  return shape ? splice(xml, shape, edit(shape.text)) : xml;
}

/** MM/DD/YYYY of a YYYY-MM-DD date; any other text as it is. */
export function slideDate(serviceDate: string): string {
  const parts = serviceDate.split('-');
  return parts.length === 3 ? `${parts[1]}/${parts[2]}/${parts[0]}` : serviceDate;
}

export function fillCoverLine(xml: string, serviceDate: string, serviceTime: string): string {
  const rPr = `<a:rPr b="1" lang="en-US" dirty="0" sz="3400">${typefaces('Corbel')}</a:rPr>`;
  const runs = [slideDate(serviceDate), ' '.repeat(18), `${serviceTime} `, '主日崇拜']
    .map((text) => `<a:r>${rPr}${textElement(text)}</a:r>`)
    .join('');
  const body =
    '<p:txBody><a:bodyPr anchorCtr="0" anchor="t" bIns="45720" lIns="91425" spcFirstLastPara="1" rIns="91425" wrap="none" tIns="45720"><a:noAutofit/></a:bodyPr><a:lstStyle/>' +
    '<a:p><a:pPr indent="0" lvl="0" marL="0" marR="0" rtl="0" algn="ctr"><a:lnSpc><a:spcPct val="100000"/></a:lnSpc><a:buNone/></a:pPr>' +
    `${runs}</a:p></p:txBody>`;
  return editShapeById(xml, ELEMENT.coverLine, (shape) => replaceTxBody(setFirstOffset(shape, { y: 987000 }), body));
}

export function fillPreServiceName(xml: string, name: string): string {
  const trimmed = name.trim();
  if (!trimmed) return xml;
  const escaped = escapeText(trimmed);
  return editShapeById(xml, ELEMENT.preService, (shape) => {
    const texts = [...shape.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)].map((m) => m[1]);
    if (texts.includes(escaped) || texts.includes(trimmed)) return shape;
    const paragraph =
      '<a:p><a:pPr indent="0" lvl="0" marL="0" rtl="0" algn="ctr"><a:spcBef><a:spcPts val="1200"/></a:spcBef><a:buNone/></a:pPr>' +
      `<a:r><a:rPr b="1" lang="zh-CN" sz="2800">${fill('800000')}${typefaces('Corbel')}</a:rPr>${textElement(trimmed)}</a:r></a:p>`;
    const end = shape.lastIndexOf('</p:txBody>');
    return end < 0 ? shape : shape.slice(0, end) + paragraph + shape.slice(end);
  });
}

const SCRIPTURE_BODY_PR =
  '<a:bodyPr anchorCtr="0" anchor="t" bIns="91425" lIns="91425" spcFirstLastPara="1" rIns="91425" wrap="square" tIns="91425"><a:noAutofit/></a:bodyPr><a:lstStyle/>';
const NO_SPACING = '<a:spcBef><a:spcPts val="0"/></a:spcBef><a:spcAft><a:spcPts val="0"/></a:spcAft><a:buNone/>';

function scriptureBody(text: string, lang: string, sz: number, lineSpacing: string): string {
  const colour = schemeFill('dk2');
  return (
    `<p:txBody>${SCRIPTURE_BODY_PR}<a:p><a:pPr indent="0" lvl="0" marL="0" rtl="0" algn="l">${lineSpacing}${NO_SPACING}</a:pPr>` +
    `<a:r><a:rPr lang="${lang}" sz="${sz}">${colour}</a:rPr>${textElement(text)}</a:r>` +
    `<a:endParaRPr sz="${sz}">${colour}</a:endParaRPr></a:p></p:txBody>`
  );
}

export function fillChineseScripture(xml: string, page: string, sizePt: number): string {
  const text = page.trim();
  if (!text) return xml;
  const body = scriptureBody(text, 'zh-Hant', Math.round(Math.max(24, sizePt) * 100), '');
  return editShapeById(xml, ELEMENT.chineseText, (shape) => replaceTxBody(shape, body));
}

export function fillEnglishScripture(xml: string, lines: readonly string[], sizePt: number): string {
  const text = lines
    .map((l) => l.trim())
    .filter(Boolean)
    .join(' ');
  if (!text) return xml;
  const spacing = '<a:lnSpc><a:spcPct val="100000"/></a:lnSpc>';
  const body = scriptureBody(text, 'en', Math.round(sizePt * 100), spacing);
  return editShapeById(xml, ELEMENT.englishText, (shape) => replaceTxBody(shape, body));
}

/**
 * A reading whose text no installed Bible gives: the reading slide shows the reference alone,
 * in large type in the middle, so the template's sample passage never stands under another
 * reading's heading.
 */
export function fillScriptureReference(xml: string, slide: 'chinese' | 'english', reference: string): string {
  const text = reference.trim();
  if (!text) return xml;
  const lang = slide === 'chinese' ? 'zh-Hant' : 'en';
  const body =
    '<p:txBody><a:bodyPr anchor="ctr" wrap="square" lIns="91425" tIns="91425" rIns="91425" bIns="91425"><a:normAutofit/></a:bodyPr><a:lstStyle/>' +
    `<a:p><a:pPr indent="0" lvl="0" marL="0" algn="ctr">${NO_SPACING}</a:pPr>` +
    `<a:r><a:rPr lang="${lang}" sz="6000" b="1">${schemeFill('dk2')}</a:rPr>${textElement(text)}</a:r></a:p></p:txBody>`;
  const id = slide === 'chinese' ? ELEMENT.chineseText : ELEMENT.englishText;
  return editShapeById(xml, id, (shape) => replaceTxBody(shape, body));
}

// --- verse of the week ------------------------------------------------------------------------

const EMU_PER_POINT = 12700;

function inset(tag: string, name: string, fallback: number): number {
  const value = Number(attr(tag, name));
  return Number.isFinite(value) && attr(tag, name) !== undefined ? value : fallback;
}

export function fitVerse(xml: string): string {
  const shapes = findElements(xml, 'p:sp');
  let verse = shapes.find((s) => shapeName(s.text).startsWith('Google Shape;475;'));
  if (!verse) {
    const tallest = shapes
      .filter((s) => shapeText(s.text).trim())
      .sort((a, b) => (firstExtent(b.text)?.cy ?? 0) - (firstExtent(a.text)?.cy ?? 0))[0];
    if (tallest && (firstExtent(tallest.text)?.cy ?? 0) >= 2000000) verse = tallest;
  }
  const extent = verse && firstExtent(verse.text);
  if (!verse || !extent) return xml;
  const pr = bodyPr(verse.text);
  const width = (extent.cx - inset(pr, 'lIns', 91440) - inset(pr, 'rIns', 91440)) / EMU_PER_POINT;
  const height = (extent.cy - inset(pr, 'tIns', 45720) - inset(pr, 'bIns', 45720)) / EMU_PER_POINT;
  const text = paragraphTexts(verse.text).join('\n').trim();
  if (!text) return xml;
  const sizes = [...verse.text.matchAll(/<a:rPr\b[^>]*\ssz="(\d+)"/g)].map((m) => Number(m[1]));
  const current = sizes.length ? Math.max(...sizes) / 100 : 40;
  const size = verseFitSize(text, current, width, height);
  if (size >= current) return xml;
  const scaled = verse.text.replace(/<a:(rPr|endParaRPr)\b[^>]*>/g, (tag) =>
    tag.replace(
      /\ssz="(\d+)"/,
      (_, sz: string) =>
        ` sz="${Math.max(VERSE_MIN_SIZE * 100, Math.round((Number(sz) * size) / current / 100) * 100)}"`,
    ),
  );
  return splice(xml, verse, scaled);
}

// --- announcement, theme and custom slides (slide 25 and its copies) -------------------------

const TALL = 2000000;
const BODY_BOTTOM = 5000000;

/** Stretches every tall top-anchored box down to the body bottom line. */
export function stretchBodies(xml: string): string {
  return editShapes(
    xml,
    (shape) => {
      const ext = firstExtent(shape.text);
      const off = firstOffset(shape.text);
      if (!/\sanchor="t"/.test(bodyPr(shape.text)) || !ext || ext.cy < TALL) return undefined;
      return setFirstExtent(shape.text, { cy: Math.max(ext.cy, BODY_BOTTOM - (off?.y ?? 0)) });
    },
    ['p:sp'],
  );
}

function isTitleShape(shape: string): boolean {
  if (/<p:ph\b[^>]*\stype="title"/.test(shape)) return true;
  return /\sanchor="b"/.test(bodyPr(shape)) && (firstExtent(shape)?.cy ?? TALL) < TALL;
}

function isBodyShape(shape: string): boolean {
  return /\sanchor="t"/.test(bodyPr(shape)) && (firstExtent(shape)?.cy ?? 0) >= TALL;
}

const bodyProps = (anchor: string) =>
  `<a:bodyPr anchorCtr="0" anchor="${anchor}" bIns="91425" lIns="91425" spcFirstLastPara="1" rIns="91425" wrap="square" tIns="91425"><a:noAutofit/></a:bodyPr><a:lstStyle/>`;

function titleBody(title: string): string {
  const white = schemeFill('lt1');
  return (
    `<p:txBody>${bodyProps('b')}<a:p><a:pPr indent="0" lvl="0" marL="0" rtl="0" algn="l">${NO_SPACING}</a:pPr>` +
    `<a:r><a:rPr b="1" lang="zh-CN" sz="3000">${white}${typefaces('Roboto Slab')}</a:rPr><a:t>${escapeText(title)}</a:t></a:r>` +
    `<a:endParaRPr b="1" sz="3000">${white}</a:endParaRPr></a:p></p:txBody>`
  );
}

function bodyBody(body: string, emptyLineRun: boolean): string {
  const white = schemeFill('lt1');
  const paragraphs = body.split('\n').map((line) => {
    const run =
      line || emptyLineRun
        ? `<a:r><a:rPr lang="zh-CN" sz="3000">${white}</a:rPr><a:t>${escapeText(line || ' ')}</a:t></a:r>`
        : '';
    return (
      '<a:p><a:pPr indent="0" lvl="0" marL="0" rtl="0" algn="l"><a:spcBef><a:spcPts val="0"/></a:spcBef><a:spcAft><a:spcPts val="400"/></a:spcAft><a:buNone/></a:pPr>' +
      `${run}<a:endParaRPr sz="3000">${white}</a:endParaRPr></a:p>`
    );
  });
  return `<p:txBody>${bodyProps('t')}${paragraphs.join('')}</p:txBody>`;
}

/**
 * Writes a title and a body on an announcement-style slide. Announcements keep empty lines
 * as a space; theme and custom slides leave them without a run.
 */
export function writeAnnouncement(xml: string, title: string, body: string, kind: 'announcement' | 'theme'): string {
  const heading = title.trim() || ' ';
  const text = body.replace(/\r\n/g, '\n').trim() || ' ';
  return editShapes(
    xml,
    (shape) => {
      if (isTitleShape(shape.text)) return replaceTxBody(shape.text, titleBody(heading));
      if (isBodyShape(shape.text)) return replaceTxBody(shape.text, bodyBody(text, kind === 'announcement'));
      return undefined;
    },
    ['p:sp'],
  );
}
