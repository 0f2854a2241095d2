import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { OpenPackage, setImageHandles } from '../presentation';
import type { Layer, ShapeLayer } from './model';
import { readSlideModel } from './reader';
import { layout, master, NS, pkgOf, PNG_1PX, sld, SLIDE, sp, theme } from './testing';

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

// The office-written decks lie beside the repository, in the shared folder.
const DECKS = fileURLToPath(new URL('../../../shared/decks/office', import.meta.url));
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

describe('shapes', () => {
  const spPr = (
    inner: string,
    xfrm = '<a:xfrm><a:off x="914400" y="514350"/><a:ext cx="1270000" cy="635000"/></a:xfrm>',
  ) => `<p:spPr>${xfrm}${inner}</p:spPr>`;
  const shape = (inner: string, style = '') =>
    `<p:sp><p:nvSpPr><p:cNvPr id="4" name="s"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>${spPr(inner)}${style}</p:sp>`;
  const only = (tree: string) => shapes(model(tree).layers).filter((s) => s.elementId === 4)[0];

  it('draws an ellipse as an ellipse path in its own points, with the theme style fill', () => {
    const style =
      '<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>' +
      '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef>' +
      '<a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></p:style>';
    const layer = only(shape('<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>', style));
    expect(layer.outline).toEqual({ size: { w: 100, h: 50 }, path: 'M0 25 A50 25 0 1 0 100 25 A50 25 0 1 0 0 25 Z' });
    expect(layer).toMatchObject({ fill: '#4472C4', line: '#223962', lineWidthPt: 1 });
  });

  it('gives a connector its stroke, dash and arrowheads', () => {
    const cxn =
      '<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="4" name="c"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>' +
      spPr(
        '<a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom><a:ln w="25400"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>' +
          '<a:prstDash val="dash"/><a:headEnd type="oval"/><a:tailEnd type="triangle"/></a:ln>',
        '<a:xfrm flipV="1"><a:off x="0" y="0"/><a:ext cx="1270000" cy="0"/></a:xfrm>',
      ) +
      '</p:cxnSp>';
    const layer = only(cxn);
    expect(layer).toMatchObject({
      line: '#FF0000',
      lineWidthPt: 2,
      dash: [4, 3],
      headEnd: 'oval',
      tailEnd: 'triangle',
      height: 0,
    });
    expect(layer.outline?.line).toEqual({ x1: 0, y1: 100, x2: 100, y2: 0 });
    expect(layer.fill).toBeUndefined();
  });

  it('reads rotation, adjust values and custom geometry', () => {
    const rotated = only(
      shape(
        '<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 50000"/></a:avLst></a:prstGeom><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>',
      ).replace('<a:xfrm>', '<a:xfrm rot="5400000">'),
    );
    expect(rotated.rotation).toBe(90);
    expect(rotated.outline?.path).toMatch(/^M25 0 H75 Q100 0 100 25/);
    const custom = only(
      shape(
        '<a:custGeom><a:pathLst><a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="10" y="10"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>' +
          '<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>',
      ),
    );
    expect(custom.outline?.path).toBe('M0 0 L100 50 Z');
  });

  it('places group members through the group scale', () => {
    const group =
      '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="3" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>' +
      '<a:off x="914400" y="0"/><a:ext cx="914400" cy="514350"/><a:chOff x="0" y="0"/><a:chExt cx="1828800" cy="1028700"/></a:xfrm></p:grpSpPr>' +
      shape('<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>').replace(
        /<a:xfrm>[\s\S]*?<\/a:xfrm>/,
        '<a:xfrm><a:off x="914400" y="514350"/><a:ext cx="914400" cy="514350"/></a:xfrm>',
      ) +
      '</p:grpSp>';
    expect(only(group)).toMatchObject({ left: 15, top: 5, width: 5, height: 5 });
  });
});

describe('what is not drawn natively', () => {
  const frame = (data: string) =>
    '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="Chart"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>' +
    '<p:xfrm><a:off x="914400" y="514350"/><a:ext cx="4572000" cy="2571750"/></p:xfrm>' +
    `<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">${data}</a:graphicData></a:graphic></p:graphicFrame>`;
  const chartRels = [['rId5', 'chart', '../charts/chart1.xml']] as const;
  const chart = (title: string) =>
    `<c:chartSpace xmlns:c="c" xmlns:a="a"><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>${title}</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart></c:chartSpace>`;

  it('draws the picture a chart frame falls back on', () => {
    const fallbackPicture =
      '<p:pic><p:nvPicPr><p:cNvPr id="6" name="Chart"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/><a:stretch/></p:blipFill>' +
      '<p:spPr><a:xfrm><a:off x="914400" y="514350"/><a:ext cx="4572000" cy="2571750"/></a:xfrm></p:spPr></p:pic>';
    const slide = sld(
      '<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">' +
        `<mc:Choice Requires="cx1">${frame('<cx:chart xmlns:cx="cx" r:id="rId5"/>')}</mc:Choice>` +
        `<mc:Fallback>${fallbackPicture}</mc:Fallback></mc:AlternateContent>`,
    );
    const previous = setImageHandles({ create: () => 'blob:chart', revoke: () => undefined });
    const layers = readSlideModel(
      pkgOf({ slide, slideRels: [['rId2', 'image', '../media/image1.png']], media: { 'image1.png': PNG_1PX } }),
      SLIDE,
    ).layers;
    setImageHandles(previous);
    expect(layers).toEqual([
      expect.objectContaining({ kind: 'image', url: 'blob:chart', elementId: 6, left: 10, width: 50 }),
    ]);
  });

  it('draws a chart without a picture as a labelled box with its title', () => {
    const slide = sld(frame('<c:chart xmlns:c="c" r:id="rId5"/>'));
    const layers = readSlideModel(
      pkgOf({ slide, slideRels: chartRels, parts: { 'ppt/charts/chart1.xml': chart('Offerings 2026') } }),
      SLIDE,
    ).layers;
    expect(layers).toEqual([
      expect.objectContaining({ kind: 'standIn', what: 'chart', title: 'Offerings 2026', elementId: 6 }),
    ]);
  });

  it.skipIf(!existsSync(DECKS))("draws a diagram's own drawing with its text", () => {
    const layers = shapes(
      readSlideModel(deck('ShapeCrawler.DevTests_Assets_autoshapes_autoshape-case001.pptx'), SLIDE).layers,
    );
    const diagram = layers.filter((l) => l.elementId === -1 && l.paragraphs.length);
    expect(diagram.length).toBeGreaterThan(1);
    expect(diagram.every((l) => l.left >= 0 && l.left < 100)).toBe(true);
  });
});
