// Tables: column widths from the grid, row heights, merged cells, each cell's fill, borders,
// margins, anchor and formatted paragraphs, under the table style the file names (from the
// package's table styles, else the built-in "Medium Style 2" family and "Table Grid").
import { attr, findElement, findElements, type OpenPackage } from '../presentation';
import type { Box, TableCell, TableLayer } from './model';
import { elementId } from './frames';
import { overlayList, type ListStyle } from './styles';
import { readParagraph, type NumberingState, type TextContext } from './text';
import { colorOf, type ThemeColors } from './theme';

interface PartStyle {
  readonly fill?: string;
  readonly color?: string;
  readonly bold?: boolean;
  readonly border?: string;
}

type TableStyle = Readonly<Record<string, PartStyle>>;

const ACCENTS: Record<string, string> = {
  '{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}': 'dk1',
  '{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}': 'accent1',
  '{21E4AEA4-8DFA-4A89-87EB-49C32662AFE8}': 'accent2',
  '{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}': 'accent3',
  '{00A15C55-8517-42AA-B614-E9B94910E393}': 'accent4',
  '{7DF18680-E054-41AD-8BC1-D1AEF772440D}': 'accent5',
  '{93296810-A885-4BE3-A3E7-6D5BEEA58F35}': 'accent6',
};
const TABLE_GRID = '{5940675A-B579-460E-94D1-54222C63F5DA}';

const scheme = (name: string, transform = '') => `<a:schemeClr val="${name}">${transform}</a:schemeClr>`;

/** The built-in styles office suites do not always write into the package. */
function builtIn(id: string, theme: ThemeColors): TableStyle | undefined {
  if (id === TABLE_GRID) return { wholeTbl: { border: colorOf(scheme('tx1'), theme) } };
  const accent = ACCENTS[id];
  if (!accent) return undefined;
  const c = (transform = '') => colorOf(scheme(accent, transform), theme);
  const light = colorOf(scheme('lt1'), theme);
  return {
    wholeTbl: { fill: c('<a:tint val="20000"/>'), color: colorOf(scheme('dk1'), theme), border: light },
    band1H: { fill: c('<a:tint val="40000"/>') },
    band1V: { fill: c('<a:tint val="40000"/>') },
    firstRow: { fill: c(), color: light, bold: true },
    lastRow: { fill: c(), color: light, bold: true },
    firstCol: { fill: c(), color: light, bold: true },
    lastCol: { fill: c(), color: light, bold: true },
  };
}

const PARTS = ['wholeTbl', 'band1H', 'band1V', 'firstRow', 'lastRow', 'firstCol', 'lastCol'];

function fromPackage(xml: string, id: string, theme: ThemeColors): TableStyle | undefined {
  const style = findElements(xml, 'a:tblStyle').find((s) => attr(s.text, 'styleId') === id)?.text;
  if (!style) return undefined;
  const out: Record<string, PartStyle> = {};
  for (const name of PARTS) {
    const part = findElement(style, `a:${name}`)?.text;
    if (!part) continue;
    const text = findElement(part, 'a:tcTxStyle')?.text;
    const cell = findElement(part, 'a:tcStyle')?.text ?? '';
    const fill = findElement(cell, 'a:fill')?.text;
    const edge = findElement(cell, 'a:tcBdr')?.text;
    out[name] = {
      ...(fill && { fill: colorOf(findElement(fill, 'a:solidFill')?.text, theme) }),
      ...(text && { color: colorOf(text.replace(/<a:fontRef\b[\s\S]*?<\/a:fontRef>/, ''), theme) }),
      ...(text && attr(text, 'b') === 'on' && { bold: true }),
      ...(edge && { border: colorOf(findElement(edge, 'a:solidFill')?.text, theme) }),
    };
  }
  return out;
}

export interface TableContext {
  readonly pkg: OpenPackage;
  readonly theme: ThemeColors;
  readonly text: Omit<TextContext, 'list'>;
  readonly list: ListStyle;
}

function cellStyle(
  style: TableStyle | undefined,
  flags: Record<string, boolean>,
  row: number,
  col: number,
  rows: number,
  cols: number,
) {
  if (!style) return {};
  const layers: (PartStyle | undefined)[] = [style.wholeTbl];
  const header = flags.firstRow && row === 0;
  const footer = flags.lastRow && row === rows - 1;
  const dataRow = row - (flags.firstRow ? 1 : 0);
  if (flags.bandCol && (col - (flags.firstCol ? 1 : 0)) % 2 === 0) layers.push(style.band1V);
  if (flags.bandRow && !header && !footer && dataRow % 2 === 0) layers.push(style.band1H);
  if (flags.firstCol && col === 0) layers.push(style.firstCol);
  if (flags.lastCol && col === cols - 1) layers.push(style.lastCol);
  if (footer) layers.push(style.lastRow);
  if (header) layers.push(style.firstRow);
  return Object.assign({}, ...layers.filter(Boolean)) as PartStyle;
}

export function readTable(element: string, box: Box, context: TableContext): TableLayer | undefined {
  const table = findElement(element, 'a:tbl')?.text;
  if (!table) return undefined;
  const tblPr = /<a:tblPr\b[^>]*>/.exec(table)?.[0] ?? '';
  const flags = Object.fromEntries(
    ['firstRow', 'lastRow', 'firstCol', 'lastCol', 'bandRow', 'bandCol'].map((f) => [f, attr(tblPr, f) === '1']),
  );
  const id = /<a:tableStyleId>([^<]*)<\/a:tableStyleId>/.exec(table)?.[1]?.trim();
  const stylesXml = context.pkg.text('ppt/tableStyles.xml') ?? '';
  const style = id ? (fromPackage(stylesXml, id, context.theme) ?? builtIn(id, context.theme)) : undefined;
  const widths = [...table.matchAll(/<a:gridCol\b[^>]*\sw="(\d+)"/g)].map((m) => Number(m[1]));
  const total = widths.reduce((a, b) => a + b, 0);
  const trs = findElements(table, 'a:tr');
  const heights = trs.map((tr) => Number(attr(tr.text, 'h')) || 0);
  const rows = trs.map((tr, r) => {
    const tcs = findElements(tr.text, 'a:tc');
    return {
      cells: tcs.map((tc, c): TableCell => {
        const tcTag = /<a:tc\b[^>]*>/.exec(tc.text)?.[0] ?? '';
        const tcPr = findElement(tc.text, 'a:tcPr')?.text ?? '';
        const part = cellStyle(style, flags, r, c, trs.length, tcs.length);
        const base: ListStyle =
          part.color || part.bold
            ? context.list.map((level) => ({
                ...level,
                r: { ...level.r, ...(part.bold && { b: '1' }) },
                rParts: {
                  ...level.rParts,
                  ...(part.color && { fill: `<a:srgbClr val="${part.color.slice(1, 7)}"/>` }),
                },
              }))
            : context.list;
        const body = findElement(tc.text, 'a:txBody')?.text ?? '';
        const numbering: NumberingState = [];
        const textContext: TextContext = {
          ...context.text,
          list: overlayList(base, findElement(body, 'a:lstStyle')?.text),
        };
        const paragraphs = findElements(body, 'a:p')
          .map((p) => readParagraph(p.text, textContext, numbering))
          .filter((p) => p !== undefined);
        const ownFill = /<a:noFill\/>/.test(tcPr.replace(/<a:ln\w\b[\s\S]*?<\/a:ln\w>/g, ''))
          ? 'none'
          : colorOf(findElement(tcPr.replace(/<a:ln\w\b[\s\S]*?<\/a:ln\w>/g, ''), 'a:solidFill')?.text, context.theme);
        const fill = ownFill === 'none' ? undefined : (ownFill ?? part.fill);
        const span = Number(attr(tcTag, 'gridSpan')) || 1;
        const rowSpan = Number(attr(tcTag, 'rowSpan')) || 1;
        const merged = attr(tcTag, 'hMerge') === '1' || attr(tcTag, 'vMerge') === '1';
        const text = paragraphs.map((p) => p.runs.map((x) => x.text).join('')).join('\n');
        return {
          text,
          bold: paragraphs.some((p) => p.runs.some((x) => x.bold)),
          paragraphs,
          ...(fill && { fill }),
          ...(part.border && { border: part.border }),
          ...(span > 1 && { span }),
          ...(rowSpan > 1 && { rowSpan }),
          ...(merged && { merged }),
          ...(attr(tcPr, 'anchor') === 'ctr'
            ? { valign: 'middle' as const }
            : attr(tcPr, 'anchor') === 'b'
              ? { valign: 'bottom' as const }
              : {}),
        };
      }),
    };
  });
  if (!rows.length) return undefined;
  const heightTotal = heights.reduce((a, b) => a + b, 0);
  return {
    kind: 'table',
    elementId: elementId(element),
    rows,
    ...box,
    ...(total > 0 && { columns: widths.map((w) => (w / total) * 100) }),
    ...(heightTotal > 0 && { rowHeights: heights.map((h) => (h / heightTotal) * 100) }),
  };
}
