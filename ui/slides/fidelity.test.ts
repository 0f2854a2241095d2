import { existsSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { OpenPackage } from '../presentation';
import type { Layer, ShapeLayer } from './model';
import { readSlideModel } from './reader';
import { layout, master, NS, pkgOf, sld, SLIDE, sp, theme } from './testing';

const shapes = (layers: readonly Layer[]) => layers.filter((l): l is ShapeLayer => l.kind === 'shape');
const p = (runs: string, pPr = '') => `<a:p>${pPr}${runs}</a:p>`;
const r = (text: string, rPr = '<a:rPr lang="en-US"/>') => `<a:r>${rPr}<a:t>${text}</a:t></a:r>`;
const lines = (layer: ShapeLayer) =>
  layer.paragraphs.map((q) => (q.bullet ? `${q.bullet.text} ` : '') + q.runs.map((x) => x.text).join(''));

const TITLE_STYLE =
  '<p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>' +
  '<a:latin typeface="+mj-lt"/></a:defRPr></a:lvl1pPr></p:titleStyle>';
const BODY_STYLE =
  '<p:bodyStyle><a:lvl1pPr marL="228600" indent="-228600"><a:buFont typeface="Arial"/><a:buChar char="•"/>' +
  '<a:defRPr sz="2800"/></a:lvl1pPr><a:lvl2pPr marL="685800" indent="-228600"><a:buChar char="–"/><a:defRPr sz="2400"/></a:lvl2pPr></p:bodyStyle>';
const masterXml = master(
  sp('<a:p/>', { ph: '<p:ph type="title"/>' }) +
    sp('<a:p/>', { ph: '<p:ph type="body" idx="1"/>' }) +
    '<p:sp><p:nvSpPr><p:cNvPr id="9" name="Band"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/>' +
    '<a:ext cx="9144000" cy="457200"/></a:xfrm><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></p:spPr></p:sp>',
  '',
  TITLE_STYLE + BODY_STYLE,
).replace('</p:cSld>', '</p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2"/>');
const layoutXml = layout(
  sp('<a:p/>', { ph: '<p:ph type="title"/>' }).replace(
    /<a:off[^>]*\/><a:ext[^>]*\/>/,
    '<a:off x="457200" y="1028700"/><a:ext cx="8229600" cy="1143000"/>',
  ) + sp('<a:p/>', { ph: '<p:ph idx="1"/>' }),
);
const themeXml = theme(
  '<a:dk1><a:srgbClr val="111111"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:accent1><a:srgbClr val="4472C4"/></a:accent1>',
).replace(
  '</a:clrScheme>',
  '</a:clrScheme><a:fontScheme name="f"><a:majorFont><a:latin typeface="Georgia"/></a:majorFont><a:minorFont><a:latin typeface="Verdana"/></a:minorFont></a:fontScheme>',
);

function model(
  slideTree: string,
  options: { slideAttributes?: string; parts?: Record<string, string>; presentation?: string } = {},
) {
  const slide = sld(slideTree).replace('<p:sld ', `<p:sld ${options.slideAttributes ?? ''} `);
  return readSlideModel(
    pkgOf({
      slide,
      layout: layoutXml,
      master: masterXml,
      theme: themeXml,
      parts: options.parts,
      presentation: options.presentation,
    }),
    SLIDE,
  );
}

describe('inheritance as an office suite applies it', () => {
  it("gives an inherited title the layout's box and the master's size, colour and theme face", () => {
    const title = shapes(model(sp(p(r('Sunday')), { ph: '<p:ph type="title"/>', xfrm: false })).layers).find(
      (s) => s.paragraphs.length,
    )!;
    expect(title).toMatchObject({ left: 5, top: 20, width: 90 });
    expect(title.height).toBeCloseTo(22.22, 2);
    expect(title.shapeIndex).toBeUndefined();
    expect(title.paragraphs[0].runs[0]).toMatchObject({ fontSizePt: 44, color: '#111111', fontFamily: 'Georgia' });
  });

  it('takes bullets, indents and sizes per level from the master body style', () => {
    const body = p(r('Grace')) + p(r('Peace'), '<a:pPr lvl="1"/>') + p(r('Hope'), '<a:pPr><a:buNone/></a:pPr>');
    const shape = shapes(model(sp(body, { ph: '<p:ph idx="1"/>', xfrm: false })).layers).find(
      (s) => s.paragraphs.length,
    )!;
    expect(lines(shape)).toEqual(['• Grace', '– Peace', 'Hope']);
    expect(shape.paragraphs[0]).toMatchObject({ marginLeftPt: 18, indentPt: -18 });
    expect(shape.paragraphs[1].runs[0].fontSizePt).toBe(24);
  });

  it('draws the master band beneath unless the slide hides master graphics', () => {
    const band = (m: ReturnType<typeof model>) => shapes(m.layers).filter((s) => s.fill === '#4472C4');
    expect(band(model(''))).toEqual([
      expect.objectContaining({ elementId: -1, top: 0, height: expect.closeTo(8.89, 2) }),
    ]);
    expect(band(model('', { slideAttributes: 'showMasterSp="0"' }))).toEqual([]);
  });
});

describe('text', () => {
  const text = (body: string, options?: Parameters<typeof model>[1]) => shapes(model(sp(body), options).layers).at(-1)!;

  it.each([
    [
      'a soft line break gives two lines',
      p(r('Amazing grace') + '<a:br><a:rPr/></a:br>' + r('how sweet')),
      ['Amazing grace\nhow sweet'],
    ],
    [
      'a numbered list counts 1. 2. and restarts after a plain paragraph',
      p(r('One'), '<a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr>') +
        p(r('Two'), '<a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr>') +
        p(r('Break')) +
        p(r('Again'), '<a:pPr><a:buAutoNum type="romanUcParenR"/></a:pPr>'),
      ['1. One', '2. Two', 'Break', 'I) Again'],
    ],
    [
      'a date field shows its cached text',
      p('<a:fld id="{1}" type="datetime1"><a:rPr/><a:t>12/13/2026</a:t></a:fld>'),
      ['12/13/2026'],
    ],
  ])('%s', (_, body, expected) => {
    expect(lines(text(body))).toEqual(expected);
  });

  it('shows the slide number from the slide position', () => {
    const presentation =
      `<p:presentation ${NS}><p:sldIdLst><p:sldId id="256" r:id="rId7"/><p:sldId id="257" r:id="rId8"/></p:sldIdLst>` +
      '<p:sldSz cx="9144000" cy="5143500"/></p:presentation>';
    const rels =
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/slide2.xml"/>' +
      '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/slide1.xml"/></Relationships>';
    const field = p('<a:fld id="{2}" type="slidenum"><a:rPr/><a:t>‹#›</a:t></a:fld>');
    const parts = { 'ppt/_rels/presentation.xml.rels': rels, 'ppt/slides/slide2.xml': sld('') };
    expect(lines(text(field, { presentation, parts }))).toEqual(['2']);
  });

  it('reads underline, strike, baseline, caps, spacing and auto-fit scale', () => {
    const rPr = '<a:rPr sz="2000" u="sng" strike="sngStrike" baseline="30000" cap="all" spc="300"/>';
    const shape = text(p(r('x', rPr))).paragraphs[0].runs[0];
    expect(shape).toMatchObject({
      underline: true,
      strike: true,
      baseline: 30,
      caps: 'all',
      spacingPt: 3,
      fontSizePt: 20,
    });
    const fitted = sp(p(r('x', '<a:rPr sz="2000"/>'))).replace(
      '<a:bodyPr/>',
      '<a:bodyPr><a:normAutofit fontScale="50000"/></a:bodyPr>',
    );
    expect(shapes(model(fitted).layers).at(-1)!.paragraphs[0].runs[0].fontSizePt).toBe(10);
  });
});

describe('colour', () => {
  const run = (fill: string) =>
    shapes(model(sp(p(r('x', `<a:rPr><a:solidFill>${fill}</a:solidFill></a:rPr>`)))).layers).at(-1)!.paragraphs[0]
      .runs[0].color;

  it.each([
    ['tx1 through the colour map', '<a:schemeClr val="tx1"/>', '#111111'],
    ['lumMod and lumOff', '<a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr>', '#2F5597'],
    ['tint', '<a:srgbClr val="000000"><a:tint val="50000"/></a:srgbClr>', '#808080'],
    ['shade', '<a:srgbClr val="FFFFFF"><a:shade val="50000"/></a:srgbClr>', '#808080'],
    ['alpha', '<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>', '#FF000080'],
    ['system colour', '<a:sysClr val="windowText" lastClr="000000"/>', '#000000'],
    ['preset colour', '<a:prstClr val="white"/>', '#FFFFFF'],
  ])('%s', (_, fill, expected) => {
    expect(run(fill)).toBe(expected);
  });
});

const DECKS = '/work/shared/decks/office';
const deck = (name: string) => OpenPackage.fromBytes(new Uint8Array(readFileSync(`${DECKS}/${name}`)));

describe.skipIf(!existsSync(DECKS))('real office decks', () => {
  it('draws a title slide whose title inherits everything from the layout', () => {
    const layers = shapes(readSlideModel(deck('ShapeCrawler.DevTests_Assets_005.pptx'), SLIDE).layers);
    const title = layers.find((l) => l.paragraphs.some((q) => q.runs.some((x) => x.text === 'Header')))!;
    expect(title).toMatchObject({ valign: 'bottom' });
    expect(title.left).toBeCloseTo(12.5, 1);
    expect(title.paragraphs[0]).toMatchObject({ align: 'center' });
    expect(title.paragraphs[0].runs[0].fontSizePt).toBe(60);
  });
});
