import { describe, expect, it } from 'vitest';
import type { TableLayer } from './model';
import { readSlideModel } from './reader';
import { setImageHandles } from '../presentation';
import { pkgOf, PNG_1PX, sld, SLIDE, theme } from './testing';

const themeXml = theme(
  '<a:dk1><a:srgbClr val="111111"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:accent1><a:srgbClr val="4472C4"/></a:accent1>',
);
const model = (tree: string) => readSlideModel(pkgOf({ slide: sld(tree), theme: themeXml }), SLIDE);

describe('tables', () => {
  const cell = (text: string, attrs = '', tcPr = '<a:tcPr/>') =>
    `<a:tc${attrs}><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>${text}</a:t></a:r></a:p></a:txBody>${tcPr}</a:tc>`;
  const table = (
    rows: string,
    tblPr = '<a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr>',
  ) =>
    '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="8" name="t"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>' +
    '<p:xfrm><a:off x="0" y="0"/><a:ext cx="9144000" cy="2571750"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">' +
    `<a:tbl>${tblPr}<a:tblGrid><a:gridCol w="3000000"/><a:gridCol w="1000000"/></a:tblGrid>${rows}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>`;
  const read = (tree: string) => model(tree).layers.find((l) => l.kind === 'table') as TableLayer;

  it('gives the header row the style fill and light bold text, banded rows their tints, and cells their own fill', () => {
    const layer = read(
      table(
        `<a:tr h="100">${cell('Hymn')}${cell('No.')}</a:tr>` +
          `<a:tr h="100">${cell('Amazing Grace')}${cell('1')}</a:tr>` +
          `<a:tr h="300">${cell('Be Thou My Vision')}${cell('2', '', '<a:tcPr><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill></a:tcPr>')}</a:tr>`,
      ),
    );
    expect(layer.columns).toEqual([75, 25]);
    expect(layer.rowHeights).toEqual([20, 20, 60]);
    const [header, first, second] = layer.rows;
    expect(header.cells[0]).toMatchObject({ fill: '#4472C4', bold: true });
    expect(header.cells[0].paragraphs![0].runs[0].color).toBe('#FFFFFF');
    // Tints of accent 1: 40 % on the first data row, 20 % on the next.
    expect(first.cells[0].fill).toBe('#B4C7E7');
    expect(second.cells[0].fill).toBe('#DAE3F3');
    expect(second.cells[1].fill).toBe('#FFFF00');
  });

  it('spans merged cells and hides the ones they cover', () => {
    const layer = read(
      table(`<a:tr h="1">${cell('Both', ' gridSpan="2"')}${cell('', ' hMerge="1"')}</a:tr>`, '<a:tblPr/>'),
    );
    expect(layer.rows[0].cells.map((c) => [c.text, c.span, c.merged])).toEqual([
      ['Both', 2, undefined],
      ['', undefined, true],
    ]);
  });
});

describe('pictures', () => {
  it('draws an SVG picture as SVG, see-through by its alpha', () => {
    const pic =
      '<p:pic><p:nvPicPr><p:cNvPr id="5" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"><a:alphaModFix amt="60000"/>' +
      '<a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}"><asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="rId3"/></a:ext></a:extLst>' +
      '</a:blip><a:stretch/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm></p:spPr></p:pic>';
    const types: string[] = [];
    const previous = setImageHandles({
      create: (_b, type) => (types.push(type), `blob:${types.length}`),
      revoke: () => undefined,
    });
    const slide = sld(pic);
    const layers = readSlideModel(
      pkgOf({
        slide,
        slideRels: [
          ['rId2', 'image', '../media/image1.png'],
          ['rId3', 'image', '../media/image2.svg'],
        ],
        media: {
          'image1.png': PNG_1PX,
          'image2.svg': new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'),
        },
      }),
      SLIDE,
    ).layers;
    setImageHandles(previous);
    expect(types).toEqual(['image/svg+xml']);
    expect(layers).toEqual([expect.objectContaining({ kind: 'image', opacity: 0.6 })]);
  });
});
