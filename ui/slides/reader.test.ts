import { afterAll, afterEach, describe, expect, it } from 'vitest';
import { setImageHandles } from '../presentation';
import type { ImageLayer, Layer, ShapeLayer, TableLayer } from './model';
import { autoFitFactor, readSlideModel, releaseModel } from './reader';
import { layout, master, NS, pkgOf, PNG_1PX, sld, SLIDE, sp, theme } from './testing';

function read(options: Parameters<typeof pkgOf>[0]) {
  return readSlideModel(pkgOf(options), SLIDE);
}

function shapes(layers: readonly Layer[]): ShapeLayer[] {
  return layers.filter((l): l is ShapeLayer => l.kind === 'shape');
}

function firstRun(options: Parameters<typeof pkgOf>[0]) {
  return shapes(read(options).layers)[0].paragraphs[0].runs[0];
}

const p = (runs: string, pPr = '', end = '') => `<a:p>${pPr}${runs}${end}</a:p>`;
const r = (text: string, rPr = '<a:rPr lang="en-US"/>') => `<a:r>${rPr}<a:t>${text}</a:t></a:r>`;

describe('text shapes', () => {
  it('skips a placeholder without its own box and gives it no text-shape index', () => {
    const slide = sld(
      sp(p(r('from layout')), { ph: '<p:ph type="title"/>', xfrm: false }) + sp(p(r('own box')), { id: 3 }),
    );
    const list = shapes(read({ slide }).layers);
    expect(list.map((s) => [s.shapeIndex, s.elementId, s.paragraphs[0].runs[0].text])).toEqual([[0, 3, 'own box']]);
    expect(list[0]).toMatchObject({ left: 10, top: 10, width: 50, height: 50 });
  });

  it.each([
    [
      'scheme dk1 without a theme is white',
      '<a:solidFill><a:schemeClr val="dk1"/></a:solidFill>',
      undefined,
      '#FFFFFF',
    ],
    [
      'scheme dk1 from the theme',
      '<a:solidFill><a:schemeClr val="dk1"/></a:solidFill>',
      theme('<a:dk1><a:sysClr val="windowText" lastClr="112233"/></a:dk1>'),
      '#112233',
    ],
    [
      'tx1 is taken as it is, without the colour map',
      '<a:solidFill><a:schemeClr val="tx1"/></a:solidFill>',
      theme('<a:dk1><a:srgbClr val="000000"/></a:dk1>'),
      '#1E2D31',
    ],
    ['srgb', '<a:solidFill><a:srgbClr val="ff0000"/></a:solidFill>', undefined, '#FF0000'],
    ['nothing: the default text colour', '', undefined, '#000000'],
  ])('run colour: %s', (_, fill, themeXml, color) => {
    const slide = sld(sp(p(r('x', `<a:rPr>${fill}</a:rPr>`))));
    expect(firstRun({ slide, theme: themeXml }).color).toBe(color);
  });

  it('takes the default text colour from the presentation, then the master', () => {
    const style = (c: string) =>
      `<a:lvl1pPr><a:defRPr><a:solidFill><a:srgbClr val="${c}"/></a:solidFill></a:defRPr></a:lvl1pPr>`;
    const slide = sld(sp(p(r('x'))));
    const presentation = `<p:presentation ${NS}><p:defaultTextStyle>${style('0000AA')}</p:defaultTextStyle></p:presentation>`;
    const masterXml = master('', '', `<p:otherStyle>${style('00AA00')}</p:otherStyle>`);
    expect(firstRun({ slide, presentation, master: masterXml }).color).toBe('#0000AA');
    expect(firstRun({ slide, master: masterXml }).color).toBe('#00AA00');
  });

  it.each([
    ['FFFF00', '#FFFF00'],
    ['FFFFFF', undefined],
    ['F5F5F5', undefined],
  ])('highlight %s draws as %s', (val, expected) => {
    const slide = sld(sp(p(r('x', `<a:rPr><a:highlight><a:srgbClr val="${val}"/></a:highlight></a:rPr>`))));
    expect(firstRun({ slide }).backgroundColor).toBe(expected);
  });

  it.each([
    ['25 %', '<a:lnSpc><a:spcPct val="25000"/></a:lnSpc>', 0.45],
    ['500 %', '<a:lnSpc><a:spcPct val="500000"/></a:lnSpc>', 3],
    ['150 %', '<a:lnSpc><a:spcPct val="150000"/></a:lnSpc>', 1.5],
    ['zero', '<a:lnSpc><a:spcPct val="0"/></a:lnSpc>', 1],
    ['absent', '', 1],
  ])('line spacing %s', (_, lnSpc, expected) => {
    const slide = sld(sp(p(r('x'), `<a:pPr>${lnSpc}</a:pPr>`)));
    expect(shapes(read({ slide }).layers)[0].paragraphs[0].lineSpacing).toBe(expected);
  });

  it('reads alignment, spacing and run style, the typeface by script', () => {
    const pPr =
      '<a:pPr algn="ctr"><a:spcBef><a:spcPts val="600"/></a:spcBef><a:spcAft><a:spcPts val="1200"/></a:spcAft></a:pPr>';
    const rPr = '<a:rPr sz="2400" b="1" i="1"><a:latin typeface="Lato"/><a:ea typeface="Noto Sans TC"/></a:rPr>';
    const slide = sld(sp(p(r('Tom &amp; Jerry', rPr), pPr) + p(r('x'), '<a:pPr algn="just"/>')));
    const [first, second] = shapes(read({ slide }).layers)[0].paragraphs;
    expect(first).toMatchObject({ align: 'center', spaceBeforePt: 6, spaceAfterPt: 12 });
    expect(first.runs[0]).toMatchObject({
      text: 'Tom & Jerry',
      fontSizePt: 24,
      bold: true,
      italic: true,
      fontFamily: 'Lato',
    });
    expect(second.align).toBe('left');
    // East Asian text takes the East Asian face.
    const chinese = sld(sp(p(r('主日崇拜', rPr))));
    expect(firstRun({ slide: chinese }).fontFamily).toBe('Noto Sans TC');
  });

  it('turns blank paragraphs into spacers only when they hold a run', () => {
    const body =
      p(r('one')) +
      p('', '', '<a:endParaRPr sz="2000"/>') +
      p(r('two')) +
      p(
        '<a:r><a:rPr/><a:t></a:t></a:r>',
        '<a:pPr><a:lnSpc><a:spcPct val="200000"/></a:lnSpc></a:pPr>',
        '<a:endParaRPr sz="2000"/>',
      ) +
      p(r('   ', '<a:rPr sz="3000"/>')) +
      p(r('three'));
    const list = shapes(read({ slide: sld(sp(body)) }).layers)[0].paragraphs;
    expect(list.map((q) => (q.spacer ? `spacer ${q.spacerHeightPt}` : q.runs[0].text))).toEqual([
      'one',
      'two',
      'spacer 40',
      'spacer 30',
      'three',
    ]);
  });

  it('takes placeholder defaults from the layout before the master', () => {
    const defaults = (sz: number, extra = '') =>
      sp(`<a:p/>`, { ph: '<p:ph type="title"/>' }).replace(
        '<a:lstStyle/>',
        `<a:lstStyle><a:lvl1pPr><a:defRPr sz="${sz}" b="1"${extra}/></a:lvl1pPr></a:lstStyle>`,
      );
    const slide = sld(sp(p(r('Title', '<a:rPr lang="en-US"/>')), { ph: '<p:ph type="title"/>' }));
    const masterXml = master(defaults(3200));
    expect(firstRun({ slide, layout: layout(defaults(4400)), master: masterXml })).toMatchObject({
      fontSizePt: 44,
      bold: true,
    });
    expect(firstRun({ slide, master: masterXml }).fontSizePt).toBe(32);
    // The centred title borrows the title's values.
    const centred = sld(sp(p(r('Title')), { ph: '<p:ph type="ctrTitle"/>' }));
    expect(firstRun({ slide: centred, master: masterXml }).fontSizePt).toBe(32);
  });

  it('reads fill, line, anchor, insets, auto-fit and the birthday clip', () => {
    const spPr =
      '<a:solidFill><a:srgbClr val="0B5394"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>';
    const shape = sp(p(r('x')), { spPr, name: 'Birthday Name 1' }).replace(
      '<a:bodyPr/>',
      '<a:bodyPr anchor="ctr" wrap="none" lIns="914400"><a:spAutoFit/></a:bodyPr>',
    );
    const layer = shapes(read({ slide: sld(shape) }).layers)[0];
    expect(layer).toMatchObject({
      fill: '#0B5394',
      line: '#FF0000',
      valign: 'middle',
      wrapNone: true,
      autoFit: true,
      clipOverflow: true,
      // Insets not given are the format's defaults: 0.1 inch at the sides, 0.05 inch above and below.
      paddingPct: { left: 10, top: 0.5, right: 1, bottom: 0.5 },
    });
  });

  it('keeps a box without text when it has a fill, and drops one with neither fill nor line', () => {
    const box = (id: number, spPr: string) =>
      `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="b"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="514350"/></a:xfrm>${spPr}</p:spPr></p:sp>`;
    const layers = read({
      slide: sld(box(4, '<a:solidFill><a:srgbClr val="CFD8DC"/></a:solidFill>') + box(5, '')),
    }).layers;
    expect(shapes(layers).map((s) => [s.elementId, s.fill, s.shapeIndex])).toEqual([[4, '#CFD8DC', undefined]]);
  });
});

describe('backgrounds', () => {
  const solid = (c: string) => `<p:bg><p:bgPr><a:solidFill><a:srgbClr val="${c}"/></a:solidFill></p:bgPr></p:bg>`;
  const grad = (inner: string) =>
    `<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst>${inner}</a:gradFill></p:bgPr></p:bg>`;

  it('prefers the slide, then the layout, then the master', () => {
    const background = (options: { slide?: string; layout?: string; master?: string }) =>
      read({ slide: sld('', options.slide), layout: layout('', options.layout), master: master('', options.master) })
        .layers[0];
    expect(background({ slide: solid('111111'), layout: solid('222222'), master: solid('333333') })).toEqual({
      kind: 'background',
      color: '#111111',
    });
    expect(background({ layout: solid('222222'), master: solid('333333') })).toMatchObject({ color: '#222222' });
    expect(background({ master: solid('333333') })).toMatchObject({ color: '#333333' });
    expect(background({})).toBeUndefined();
  });

  it.each([
    ['no a:lin: top to bottom', '', 'linear-gradient(180deg, #FF0000 0%, #0000FF 100%)'],
    ['ang 0: left to right', '<a:lin ang="0" scaled="0"/>', 'linear-gradient(90deg, #FF0000 0%, #0000FF 100%)'],
    ['ang 90°: top to bottom', '<a:lin ang="5400000"/>', 'linear-gradient(180deg, #FF0000 0%, #0000FF 100%)'],
    ['ang 315°', '<a:lin ang="18900000"/>', 'linear-gradient(45deg, #FF0000 0%, #0000FF 100%)'],
    [
      'circle from the centre',
      '<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>',
      'radial-gradient(circle at 50% 50%, #FF0000 0%, #0000FF 100%)',
    ],
    [
      'rect from a corner in percent',
      '<a:path path="rect"><a:fillToRect l="100%" t="0%" r="0%" b="100%"/></a:path>',
      'radial-gradient(ellipse at 100% 0%, #FF0000 0%, #0000FF 100%)',
    ],
  ])('gradient %s', (_, inner, css) => {
    expect(read({ slide: sld('', grad(inner)) }).layers[0]).toEqual({ kind: 'background', css });
  });

  it('gives nothing for a single-stop gradient or an unknown scheme colour', () => {
    const one =
      '<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:gradFill></p:bgPr></p:bg>';
    const unknown = '<p:bg><p:bgPr><a:solidFill><a:schemeClr val="accent9"/></a:solidFill></p:bgPr></p:bg>';
    expect(read({ slide: sld('', one) }).layers).toEqual([]);
    expect(read({ slide: sld('', unknown), master: master('', solid('333333')) }).layers).toEqual([]);
  });
});

describe('pictures, tables and handles', () => {
  let created: string[] = [];
  let revoked: string[] = [];
  const previous = setImageHandles({
    create: (_bytes, type) => {
      created.push(type);
      return `blob:test/${created.length}`;
    },
    revoke: (url) => revoked.push(url),
  });
  afterEach(() => {
    created = [];
    revoked = [];
  });
  afterAll(() => setImageHandles(previous));

  const pic = (id: number, embed: string, fill: string) =>
    `<p:pic><p:nvPicPr><p:cNvPr id="${id}" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="${embed}"/>${fill}</p:blipFill>` +
    '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="4572000" cy="5143500"/></a:xfrm></p:spPr></p:pic>';

  it('opens each picture once per read, skips broken links, reads fit and crop, and releases', () => {
    const slide = sld(
      pic(5, 'rId2', '<a:srcRect l="10000" r="20000"/><a:stretch><a:fillRect/></a:stretch>') +
        pic(6, 'rId2', '<a:srcRect t="5000"/>') +
        pic(7, 'rId9', '<a:stretch/>'),
      '<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId2"><a:alphaModFix amt="40000"/></a:blip></a:blipFill></p:bgPr></p:bg>',
    );
    const model = read({
      slide,
      slideRels: [['rId2', 'image', '../media/image1.png']],
      media: { 'image1.png': PNG_1PX },
    });
    expect(created).toEqual(['image/png']);
    expect(model.layers[0]).toEqual({ kind: 'background', url: 'blob:test/1', opacity: 0.4 });
    const images = model.layers.filter((l): l is ImageLayer => l.kind === 'image');
    expect(images.map((i) => [i.elementId, i.fit, i.crop])).toEqual([
      [5, 'fill', { l: 10, t: 0, r: 20, b: 0 }],
      [6, 'contain', undefined],
    ]);
    expect(images[0]).toMatchObject({ left: 0, top: 0, width: 50, height: 100 });
    releaseModel(model);
    expect(revoked).toEqual(['blob:test/1']);
  });

  it('reads a table with entity-decoded text and bold cells', () => {
    const cell = (text: string, bold = false) =>
      `<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:rPr${bold ? ' b="1"' : ''}/><a:t>${text}</a:t></a:r></a:p></a:txBody></a:tc>`;
    const frame =
      '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="8" name="t"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>' +
      '<p:xfrm><a:off x="0" y="0"/><a:ext cx="9144000" cy="2571750"/></p:xfrm><a:graphic><a:graphicData><a:tbl>' +
      `<a:tr h="1">${cell('Name', true)}${cell('A &lt; B')}</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>`;
    const table = read({ slide: sld(frame) }).layers[0] as TableLayer;
    expect(table).toMatchObject({ kind: 'table', elementId: 8, width: 100, height: 50 });
    expect(table.rows).toMatchObject([
      {
        cells: [
          { text: 'Name', bold: true },
          { text: 'A < B', bold: false },
        ],
      },
    ]);
  });
});

it('gives an empty model with the default size for a missing slide', () => {
  expect(readSlideModel(pkgOf({ slide: sld('') }), 'ppt/slides/slide9.xml')).toEqual({
    layers: [],
    slideSize: { cx: 9144000, cy: 5143500 },
  });
});

describe('auto-fit factor', () => {
  const layer = (heightPct: number, sizes: number[], autoFit = true): ShapeLayer => ({
    kind: 'shape',
    elementId: 1,
    left: 0,
    top: 0,
    width: 100,
    height: heightPct,
    valign: 'top',
    autoFit,
    wrapNone: false,
    clipOverflow: false,
    paddingPct: { top: 0, right: 0, bottom: 0, left: 0 },
    paragraphs: sizes.map((s) => ({
      runs: [{ text: 'x', color: '#000000', bold: false, italic: false, fontSizePt: s }],
      align: 'left',
      lineSpacing: 1,
      spaceBeforePt: 0,
      spaceAfterPt: 0,
    })),
  });
  const size = { cx: 9144000, cy: 5143500 }; // 405 pt high

  it.each([
    ['needs twice its height', layer(20, [40.5, 40.5, 40.5, 40.5]), 0.46],
    ['fits', layer(50, [20]), 1],
    ['small runs count as 14 pt', layer(10, [8, 8, 8, 8]), 0.6652],
    ['not auto-fit', layer(1, [40], false), 1],
    ['no paragraphs', layer(1, []), 1],
  ])('%s', (_, shape, factor) => {
    expect(autoFitFactor(shape, size)).toBeCloseTo(factor, 3);
  });
});
