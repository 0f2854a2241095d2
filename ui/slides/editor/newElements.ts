// New elements for the Insert menu: text box, WordArt, table, slide number, date, footer and
// the preset shapes, each sized against the slide and placed as the table of sizes says.
import { escapeXml } from '../../presentation';
import type { SlideSize } from '../model';
import { shadowXml } from './runFormat';

interface Box {
  x: number;
  y: number;
  cx: number;
  cy: number;
}

const xfrm = (b: Box) => `<a:xfrm><a:off x="${b.x}" y="${b.y}"/><a:ext cx="${b.cx}" cy="${b.cy}"/></a:xfrm>`;

/** w × slide width by h × slide height, in the middle of the slide. */
export function centredBox(size: SlideSize, w: number, h: number): Box {
  const cx = Math.round(size.cx * w);
  const cy = Math.round(size.cy * h);
  return { x: Math.round((size.cx - cx) / 2), y: Math.round((size.cy - cy) / 2), cx, cy };
}

function cNvPr(id: number, name: string): string {
  return `<p:cNvPr id="${id}" name="${escapeXml(name)}"/>`;
}

function run(text: string, props: string): string {
  return `<a:r>${props}<a:t>${escapeXml(text)}</a:t></a:r>`;
}

export function textBoxXml(id: number, size: SlideSize, text: string): string {
  const box = centredBox(size, 0.4, 0.12);
  return (
    `<p:sp><p:nvSpPr>${cNvPr(id, `文本框 ${id}`)}<p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr>${xfrm(box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>` +
    `<p:txBody><a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr><a:lstStyle/>` +
    `<a:p>${run(text, '<a:rPr lang="zh-CN" altLang="en-US" sz="1800"/>')}</a:p></p:txBody></p:sp>`
  );
}

export function wordArtXml(id: number, size: SlideSize, text: string): string {
  const box = centredBox(size, 0.5, 0.16);
  const props =
    `<a:rPr lang="zh-CN" altLang="en-US" sz="4000" b="1"><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>` +
    `${shadowXml(40000)}<a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/></a:rPr>`;
  return (
    `<p:sp><p:nvSpPr>${cNvPr(id, `艺术字 ${id}`)}<p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr>${xfrm(box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>` +
    `<p:txBody><a:bodyPr wrap="none" rtlCol="0"><a:spAutoFit/></a:bodyPr><a:lstStyle/>` +
    `<a:p><a:pPr algn="ctr"/>${run(text, props)}</a:p></p:txBody></p:sp>`
  );
}

const TABLE_STYLE = '{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}';

function cellXml(header: boolean): string {
  const border = (name: string) =>
    `<a:${name} w="12700"><a:solidFill><a:srgbClr val="8EAADB"/></a:solidFill></a:${name}>`;
  return (
    `<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr algn="ctr"/>` +
    `<a:endParaRPr lang="zh-CN" altLang="en-US" sz="1400"${header ? ' b="1"' : ''}/></a:p></a:txBody>` +
    `<a:tcPr marL="91440" marR="91440" marT="45720" marB="45720" anchor="ctr">` +
    `${border('lnL')}${border('lnR')}${border('lnT')}${border('lnB')}` +
    `<a:solidFill><a:srgbClr val="${header ? '4472C4' : 'FFFFFF'}"/></a:solidFill></a:tcPr></a:tc>`
  );
}

export function tableXml(id: number, size: SlideSize, rows: number, columns: number): string {
  const r = Math.min(30, Math.max(1, Math.floor(rows)));
  const c = Math.min(20, Math.max(1, Math.floor(columns)));
  const box = centredBox(size, 0.72, Math.min(0.7, 0.09 * r));
  const colWidth = Math.floor(box.cx / c);
  const rowHeight = Math.floor(box.cy / r);
  const grid = `<a:tblGrid>${`<a:gridCol w="${colWidth}"/>`.repeat(c)}</a:tblGrid>`;
  const body = Array.from({ length: r }, (_, i) => `<a:tr h="${rowHeight}">${cellXml(i === 0).repeat(c)}</a:tr>`).join(
    '',
  );
  return (
    `<p:graphicFrame><p:nvGraphicFramePr>${cNvPr(id, `表格 ${id}`)}` +
    `<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>` +
    `<p:xfrm><a:off x="${box.x}" y="${box.y}"/><a:ext cx="${box.cx}" cy="${box.cy}"/></p:xfrm>` +
    `<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">` +
    `<a:tbl><a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>${TABLE_STYLE}</a:tableStyleId></a:tblPr>` +
    `${grid}${body}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>`
  );
}

export type FieldKind = 'slideNumber' | 'date' | 'footer';

function fieldId(): string {
  return `{${crypto.randomUUID().toUpperCase()}}`;
}

/** Slide number, date (today in the local short form) or footer text, at the bottom of the slide. */
export function fieldXml(id: number, size: SlideSize, kind: FieldKind, footerText: string, today = new Date()): string {
  const w = { slideNumber: 0.1, date: 0.22, footer: 0.4 }[kind];
  const cx = Math.round(size.cx * w);
  const cy = Math.round(size.cy * 0.06);
  const margin = Math.round(size.cx * 0.03);
  const y = size.cy - cy - Math.round(size.cy * 0.03);
  const x = kind === 'slideNumber' ? size.cx - cx - margin : kind === 'date' ? margin : Math.round((size.cx - cx) / 2);
  const name = { slideNumber: `幻灯片编号占位符 ${id}`, date: `日期占位符 ${id}`, footer: `页脚占位符 ${id}` }[kind];
  const align = { slideNumber: 'r', date: 'l', footer: 'ctr' }[kind];
  const props = '<a:rPr lang="zh-CN" altLang="en-US" sz="1200"/>';
  const content =
    kind === 'footer'
      ? run(footerText, props)
      : `<a:fld id="${fieldId()}" type="${kind === 'slideNumber' ? 'slidenum' : 'datetime1'}">${props}` +
        `<a:t>${escapeXml(kind === 'slideNumber' ? '‹#›' : today.toLocaleDateString())}</a:t></a:fld>`;
  return (
    `<p:sp><p:nvSpPr>${cNvPr(id, name)}<p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr>${xfrm({ x, y, cx, cy })}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>` +
    `<p:txBody><a:bodyPr wrap="square" rtlCol="0" anchor="ctr"/><a:lstStyle/>` +
    `<a:p><a:pPr algn="${align}"/>${content}</a:p></p:txBody></p:sp>`
  );
}

export const SHAPE_PRESETS = [
  'rect',
  'roundRect',
  'ellipse',
  'triangle',
  'diamond',
  'pentagon',
  'hexagon',
  'star5',
  'rightArrow',
  'leftArrow',
  'upArrow',
  'downArrow',
  'line',
  'straightConnector1',
  'wedgeRectCallout',
] as const;
export type ShapePreset = (typeof SHAPE_PRESETS)[number];

export function shapeXml(id: number, size: SlideSize, preset: ShapePreset): string {
  const isLine = preset === 'line' || preset === 'straightConnector1';
  const box = centredBox(size, 0.25, isLine ? 0 : 0.2);
  const geometry = `<a:prstGeom prst="${preset}"><a:avLst/></a:prstGeom>`;
  if (isLine) {
    const tail = preset === 'straightConnector1' ? '<a:tailEnd type="triangle"/>' : '';
    const spPr = `<p:spPr>${xfrm(box)}${geometry}<a:noFill/><a:ln w="19050"><a:solidFill><a:srgbClr val="000000"/></a:solidFill>${tail}</a:ln></p:spPr>`;
    return `<p:cxnSp><p:nvCxnSpPr>${cNvPr(id, `${preset} ${id}`)}<p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>${spPr}</p:cxnSp>`;
  }
  return (
    `<p:sp><p:nvSpPr>${cNvPr(id, `${preset} ${id}`)}<p:cNvSpPr/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr>${xfrm(box)}${geometry}<a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>` +
    `<a:ln w="12700"><a:solidFill><a:srgbClr val="2F528F"/></a:solidFill></a:ln></p:spPr>` +
    `<p:txBody><a:bodyPr rtlCol="0" anchor="ctr"/><a:lstStyle/>` +
    `<a:p><a:pPr algn="ctr"/><a:endParaRPr lang="zh-CN" altLang="en-US" sz="1800"/></a:p></p:txBody></p:sp>`
  );
}
