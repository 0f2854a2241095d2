// The birthday names grid: three columns of name cells below the month title, each name set
// as large as fits its cell; plus reading the names back from a slide that already has some.
import { nameLines, nameSize } from './fit';
import { escapeText, fill, shapeName, shapeText, textElement, typefaces } from './shapes';

export const MAX_BIRTHDAY_NAMES = 12;
export const NAME_SHAPE_PREFIX = 'Birthday Name ';
export const GRID_ANCHOR_ID = '399';
export const BIRTHDAY_RED = '8B1538';
const GRID = { x: 40000, y: 900000, cx: 5400000, cy: 2750000, columns: 3, columnGap: 120000, rowGap: 90000 };
const CELL_WIDTH = Math.floor((GRID.cx - (GRID.columns - 1) * GRID.columnGap) / GRID.columns);
const FACE = 'Microsoft JhengHei';

export const TITLE_WORDS = '月份生日的家人';
export const FOOTER_WORDS = ['午餐聚會', '生日蛋糕', '生日歌'] as const;
export const BLESSING = '我們將在午餐聚會時禱告祝福';
export const SONG = '唱生日歌與享用生日蛋糕';
const HEART = /\u2764\uFE0F?/g;
const MONTH_TITLE = /\d{1,2}月份生日的家人們/g;

export const hasFooterWords = (text: string) => FOOTER_WORDS.some((w) => text.includes(w));

/** The text left once the title, the blessing, the hearts and all white space are removed. */
export function namesLeft(text: string): string {
  return text.replace(HEART, '').replace(MONTH_TITLE, '').replace(BLESSING, '').replace(SONG, '').replace(/\s/g, '');
}

export function splitBirthdayNames(text: string): string[] {
  return text
    .split(/[\n,，、]/)
    .map((n) => n.trim())
    .filter(Boolean)
    .slice(0, MAX_BIRTHDAY_NAMES);
}

export interface GridGeometry {
  readonly rows: number;
  readonly cellHeight: number;
  readonly startSize: number;
}

export function gridGeometry(count: number): GridGeometry {
  const rows = Math.ceil(Math.max(count, 1) / GRID.columns);
  const cellHeight = Math.floor((GRID.cy - GRID.rowGap * (rows - 1)) / rows);
  const startSize = Math.min(2800, Math.max(2200, Math.floor((cellHeight * 0.8) / 2 / 127)));
  return { rows, cellHeight, startSize };
}

function nameShape(name: string, index: number, geometry: GridGeometry): string {
  const column = index % GRID.columns;
  const row = Math.floor(index / GRID.columns);
  const x = GRID.x + column * (CELL_WIDTH + GRID.columnGap);
  const y = GRID.y + row * (geometry.cellHeight + GRID.rowGap);
  const size = nameSize(name, geometry.startSize, CELL_WIDTH, geometry.cellHeight);
  const lines = nameLines(name, size, CELL_WIDTH);
  const paragraphs = (lines.length ? lines : ['']).map(
    (line) =>
      '<a:p><a:pPr algn="l" fontAlgn="ctr"><a:buNone/></a:pPr>' +
      `<a:r><a:rPr b="1" lang="en" sz="${size}">${fill(BIRTHDAY_RED)}${typefaces(FACE)}</a:rPr>` +
      `<a:t xml:space="preserve">${escapeText(line || ' ')}</a:t></a:r>` +
      `<a:endParaRPr b="1" sz="${size}"/></a:p>`,
  );
  const id = index === 0 ? 399 : 12000 + index;
  return (
    `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${NAME_SHAPE_PREFIX}${index}"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr><a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${CELL_WIDTH}" cy="${geometry.cellHeight}"/></a:xfrm>` +
    '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>' +
    '<p:txBody><a:bodyPr wrap="none" lIns="40000" tIns="20000" rIns="40000" bIns="20000" anchor="ctr"><a:noAutofit/></a:bodyPr><a:lstStyle/>' +
    `${paragraphs.join('')}</p:txBody></p:sp>`
  );
}

/** The grid's name shapes, first name with id 399, the others 12001, 12002, … */
export function gridShapes(names: readonly string[]): string {
  const geometry = gridGeometry(names.length);
  return names.map((name, i) => nameShape(name, i, geometry)).join('');
}

export function generatedTitle(monthTitle: string): string {
  const highlight = '<a:highlight><a:srgbClr val="FFFF00"/></a:highlight>';
  const heart = `<a:r><a:rPr lang="en" sz="4000">${fill('FF0000')}${highlight}</a:rPr><a:t>\u2764\uFE0F</a:t></a:r>`;
  return (
    '<p:sp><p:nvSpPr><p:cNvPr id="12090" name="Birthday Title"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>' +
    '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="9144000" cy="892800"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>' +
    '<p:txBody><a:bodyPr wrap="none" lIns="91425" tIns="0" rIns="91425" bIns="0" anchor="ctr"><a:noAutofit/></a:bodyPr><a:lstStyle/>' +
    `<a:p><a:pPr algn="ctr"><a:buNone/></a:pPr>${heart}` +
    `<a:r><a:rPr lang="zh-TW" b="1" sz="3000">${highlight}${typefaces('Lexend Deca', ['latin', 'ea', 'cs'])}</a:rPr>${textElement(monthTitle)}</a:r>` +
    `${heart}</a:p></p:txBody></p:sp>`
  );
}

export function generatedFooter(): string {
  const paragraph = (text: string) =>
    '<a:p><a:pPr algn="l"><a:lnSpc><a:spcPct val="135000"/></a:lnSpc><a:buNone/></a:pPr>' +
    `<a:r><a:rPr lang="zh-TW" b="1" sz="2600">${fill(BIRTHDAY_RED)}${typefaces(FACE)}</a:rPr>${textElement(text)}</a:r></a:p>`;
  return (
    '<p:sp><p:nvSpPr><p:cNvPr id="12091" name="Birthday Footer"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>' +
    '<p:spPr><a:xfrm><a:off x="40000" y="3894775"/><a:ext cx="5400000" cy="1150000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>' +
    '<p:txBody><a:bodyPr wrap="square" lIns="91425" tIns="0" rIns="91425" bIns="0" anchor="t"><a:noAutofit/></a:bodyPr><a:lstStyle/>' +
    `${paragraph(BLESSING)}${paragraph(` ${SONG}`)}</p:txBody></p:sp>`
  );
}

// --- reading names back -------------------------------------------------------------------------

const LATIN = /[A-Za-z]/;

/** Runs of a shape joined; a space only where two Latin letters would otherwise touch. */
function joinedRuns(shapeXml: string): string {
  let text = '';
  for (const m of shapeXml.matchAll(/<a:t(?:\s[^>]*)?>[\s\S]*?<\/a:t>/g)) {
    const piece = shapeText(m[0]);
    if (!piece) continue;
    if (LATIN.test(text.slice(-1)) && LATIN.test(piece[0])) text += ' ';
    text += piece;
  }
  return text;
}

const CJK_NAME = /[\u2e80-\u9fff\uf900-\ufaff]{2,}(?:\s*[(（][^)）]*[)）])?/g;

function namePieces(text: string): string[] {
  const out: string[] = [];
  for (const raw of text.split(/\t| {2,}/)) {
    const piece = raw.trim();
    if (!piece || piece.includes(TITLE_WORDS) || hasFooterWords(piece)) continue;
    const mixed = /^([A-Za-z][A-Za-z.'’-]*)\s+([\u2e80-\u9fff].*)$/.exec(piece);
    if (mixed) {
      out.push(mixed[1], mixed[2].trim());
      continue;
    }
    const names = piece.match(CJK_NAME);
    if (names && names.length > 1 && names.join('').replace(/\s/g, '') === piece.replace(/\s/g, '')) {
      out.push(...names.map((n) => n.trim()));
    } else out.push(piece);
  }
  return out;
}

/** Names already on a birthday slide, at most twelve. */
export function readNamesBack(shapes: readonly string[]): string[] {
  const named = shapes
    .map((shape) => ({ shape, n: /^Birthday Name (\d+)$/.exec(shapeName(shape))?.[1] }))
    .filter((s) => s.n !== undefined)
    .sort((a, b) => Number(a.n) - Number(b.n));
  const texts = named.length
    ? named.map((s) => joinedRuns(s.shape))
    : shapes
        .filter((shape) => namesLeft(shapeText(shape)))
        .flatMap((shape) => [...shape.matchAll(/<a:p>[\s\S]*?<\/a:p>/g)].map((p) => shapeText(p[0])))
        .map((p) => p.replace(HEART, '').replace(MONTH_TITLE, '').replace(BLESSING, '').replace(SONG, ''));
  return texts.flatMap(namePieces).slice(0, MAX_BIRTHDAY_NAMES);
}
