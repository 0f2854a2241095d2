// The slide editor's XML changes, as input XML → expected XML. Office suites refuse or repair
// properties whose children are out of schema order, so the order is asserted exactly.
import { describe, expect, it } from 'vitest';
import { applyElementCommand, type ElementCommand } from './commands';
import { editParagraphProperties } from './paragraphFormat';
import { applyRunEdit, editRunProperties, type RunEdit } from './runFormat';
import { changeTextCase, countMatches, replaceAll, type CaseChange } from './textCase';
import { context, size, tree, wrap } from './testing';

const SHADOW =
  '<a:effectLst><a:outerShdw blurRad="38100" dist="38100" dir="2700000" algn="tl" rotWithShape="0">' +
  '<a:srgbClr val="000000"><a:alpha val="43000"/></a:srgbClr></a:outerShdw></a:effectLst>';

describe('run properties', () => {
  const cases: [string, string, RunEdit, string][] = [
    ['bold on', '<a:rPr lang="en-US"/>', { bold: true }, '<a:rPr lang="en-US" b="1"/>'],
    ['bold off keeps place', '<a:rPr lang="en-US" b="1" i="1"/>', { bold: false }, '<a:rPr lang="en-US" b="0" i="1"/>'],
    ['underline and strike', '<a:rPr/>', { underline: true, strike: true }, '<a:rPr u="sng" strike="sngStrike"/>'],
    ['size clamps high', '<a:rPr sz="1800"/>', { size: 999 }, '<a:rPr sz="40000"/>'],
    ['size rounds', '<a:rPr/>', { size: 10.555 }, '<a:rPr sz="1056"/>'],
    ['grow without size', '<a:rPr lang="zh-CN"/>', { step: 1 }, '<a:rPr lang="zh-CN" sz="2000"/>'],
    ['shrink at 1 pt stays', '<a:rPr sz="100"/>', { step: -1 }, '<a:rPr sz="100"/>'],
    [
      'colour replaces every fill, before the typeface',
      '<a:rPr><a:gradFill><a:gsLst/></a:gradFill><a:latin typeface="Arial"/></a:rPr>',
      { color: '#ff0000' },
      '<a:rPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:latin typeface="Arial"/></a:rPr>',
    ],
    [
      'children in schema order whatever the input order',
      '<a:rPr><a:hlinkClick r:id="rId2"/><a:latin typeface="Arial"/></a:rPr>',
      { highlight: 'ffff00', shadow: true },
      `<a:rPr>${SHADOW}<a:highlight><a:srgbClr val="FFFF00"/></a:highlight><a:latin typeface="Arial"/><a:hlinkClick r:id="rId2"/></a:rPr>`,
    ],
    [
      'typeface sets latin, ea and cs; unknown children kept after',
      '<a:rPr><a:x-unknown/></a:rPr>',
      { typeface: 'Georgia' },
      '<a:rPr><a:latin typeface="Georgia"/><a:ea typeface="Georgia"/><a:cs typeface="Georgia"/><a:x-unknown/></a:rPr>',
    ],
    [
      'highlight none and shadow off remove',
      `<a:rPr>${SHADOW}<a:highlight><a:srgbClr val="FFFF00"/></a:highlight></a:rPr>`,
      { highlight: null, shadow: false },
      '<a:rPr/>',
    ],
    [
      'clear keeps only lang',
      '<a:rPr lang="zh-CN" b="1" sz="2400"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:rPr>',
      { clear: true },
      '<a:rPr lang="zh-CN"/>',
    ],
  ];
  it.each(cases)('%s', (_, input, edit, expected) => expect(editRunProperties(input, edit)).toBe(expected));

  it('reaches every run, paragraph end and default, giving bare runs properties first', () => {
    const shape =
      '<p:sp><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr sz="1200"/></a:lvl1pPr></a:lstStyle>' +
      '<a:p><a:r><a:t>A</a:t></a:r><a:r><a:rPr i="1"/><a:t>B</a:t></a:r><a:endParaRPr lang="en-US"/></a:p></p:txBody></p:sp>';
    expect(applyRunEdit(shape, { bold: true })).toBe(
      '<p:sp><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr sz="1200" b="1"/></a:lvl1pPr></a:lstStyle>' +
        '<a:p><a:r><a:rPr lang="zh-CN" b="1"/><a:t>A</a:t></a:r><a:r><a:rPr i="1" b="1"/><a:t>B</a:t></a:r>' +
        '<a:endParaRPr lang="en-US" b="1"/></a:p></p:txBody></p:sp>',
    );
  });
});

describe('paragraph properties', () => {
  const cases: [string, string, Parameters<typeof editParagraphProperties>[1], string][] = [
    ['alignment', '<a:pPr/>', { align: 'ctr' }, '<a:pPr algn="ctr"/>'],
    [
      'line spacing clamps',
      '<a:pPr/>',
      { lineSpacing: 9 },
      '<a:pPr><a:lnSpc><a:spcPct val="600000"/></a:lnSpc></a:pPr>',
    ],
    [
      'bullet character goes after spacing, before tabs',
      '<a:pPr><a:tabLst/><a:buNone/><a:lnSpc><a:spcPct val="90000"/></a:lnSpc></a:pPr>',
      { bullet: 'char' },
      '<a:pPr><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:buFont typeface="Arial" panose="020B0604020202020204" pitchFamily="34" charset="0"/><a:buChar char="•"/><a:tabLst/></a:pPr>',
    ],
    [
      'numbering drops the bullet font',
      '<a:pPr><a:buFont typeface="Arial"/><a:buChar char="•"/></a:pPr>',
      { bullet: 'number' },
      '<a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr>',
    ],
    ['indent more', '<a:pPr/>', { indent: 1 }, '<a:pPr lvl="1" marL="457200"/>'],
    ['indent less back to 0 removes both', '<a:pPr marL="457200" lvl="1"/>', { indent: -1 }, '<a:pPr/>'],
    ['indent less at 0 stays', '<a:pPr algn="r"/>', { indent: -1 }, '<a:pPr algn="r"/>'],
  ];
  it.each(cases)('%s', (_, input, edit, expected) => expect(editParagraphProperties(input, edit)).toBe(expected));
});

describe('case changes', () => {
  const cases: [CaseChange, string, string][] = [
    ['upper', 'Grace & peace', 'GRACE & PEACE'],
    ['lower', 'Grace & PEACE', 'grace & peace'],
    ['capitalize', "god's GRACE is here", "God's Grace Is Here"],
    ['sentence', 'HELLO THERE. how are you? fine', 'Hello there. How are you? Fine'],
    ['toggle', 'Amen 阿們', 'aMEN 阿們'],
  ];
  it.each(cases)('%s', (change, input, expected) => expect(changeTextCase(input, change)).toBe(expected));

  it('works on decoded text and escapes it back', () => {
    const slide = '<p:sp><p:txBody><a:p><a:r><a:t>a &amp; b &lt;c&gt;</a:t></a:r></a:p></p:txBody></p:sp>';
    const result = applyElementCommand(wrap(slide), 2, { type: 'changeCase', change: 'upper' }, context);
    expect(result?.xml).toContain('<a:t>A &amp; B &lt;C&gt;</a:t>');
  });
});

describe('find and replace', () => {
  const slide = '<a:t>Amen and AMEN</a:t><a:t>amen.</a:t><a:t>Ame</a:t><a:t>n</a:t>';
  it('counts per text, case-insensitive unless asked', () => {
    expect(countMatches(slide, 'Amen', false)).toBe(3);
    expect(countMatches(slide, 'Amen', true)).toBe(1);
    expect(countMatches(slide, '', false)).toBe(0);
  });
  it('replaces literally, special characters included', () => {
    expect(replaceAll(slide, 'amen', '$& <Hallelujah>', false)).toBe(
      '<a:t>$&amp; &lt;Hallelujah&gt; and $&amp; &lt;Hallelujah&gt;</a:t><a:t>$&amp; &lt;Hallelujah&gt;.</a:t><a:t>Ame</a:t><a:t>n</a:t>',
    );
  });
});

const box = (id: number, name: string, x: number) =>
  `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${name}"/></p:nvSpPr><p:spPr><a:xfrm><a:off x="${x}" y="100"/><a:ext cx="1000" cy="500"/></a:xfrm></p:spPr></p:sp>`;

describe('element commands', () => {
  const run = (xml: string, selected: number | null, command: ElementCommand) =>
    applyElementCommand(xml, selected, command, context);

  it('stacks among the top-level elements', () => {
    const slide = tree(box(2, 'A', 0), box(3, 'B', 0), box(4, 'C', 0));
    const names = (xml: string | undefined) => [...(xml ?? '').matchAll(/name="([A-C])"/g)].map((m) => m[1]).join('');
    expect(names(run(slide, 2, { type: 'orderShape', order: 'front' })?.xml)).toBe('BCA');
    expect(names(run(slide, 4, { type: 'orderShape', order: 'back' })?.xml)).toBe('CAB');
    expect(names(run(slide, 2, { type: 'orderShape', order: 'forward' })?.xml)).toBe('BAC');
    expect(names(run(slide, 3, { type: 'orderShape', order: 'backward' })?.xml)).toBe('BAC');
    expect(names(run(slide, 4, { type: 'orderShape', order: 'forward' })?.xml)).toBe('ABC');
  });

  it('pastes with new ids counting up, the name marked and the box offset', () => {
    const group =
      '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="3" name="Group"/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="10" y="20"/><a:ext cx="5" cy="5"/></a:xfrm></p:grpSpPr>' +
      box(4, 'Inner', 0) +
      '</p:grpSp>';
    const slide = tree(box(2, 'A', 0), group);
    const result = run(slide, null, { type: 'paste', xml: group });
    expect(result?.selected).toBe(5);
    const pasted = result!.xml.slice(result!.xml.lastIndexOf('<p:grpSp>'));
    expect(pasted).toContain('<p:cNvPr id="5" name="Group copy"/>');
    expect(pasted).toContain('<p:cNvPr id="6" name="Inner"/>');
    expect(pasted).toContain('<a:off x="228610" y="228620"/>');
  });

  it('inserts new elements with the next id, selected', () => {
    const slide = tree(box(7, 'A', 0));
    const textBox = run(slide, null, { type: 'insertTextBox' });
    expect(textBox?.selected).toBe(8);
    expect(textBox?.xml).toContain('<p:cNvPr id="8" name="文本框 8"/>');
    expect(textBox?.xml).toContain('<a:off x="3657600" y="3017520"/><a:ext cx="4876800" cy="822960"/>');
    expect(textBox?.xml).toContain('<a:t>Click to edit text</a:t>');

    const table = run(slide, null, { type: 'insertTable', rows: 40, columns: 3 })!.xml;
    expect(table.match(/<a:tr /g)).toHaveLength(30);
    expect(table.match(/<a:gridCol w="2926080"\/>/g)).toHaveLength(3);

    const line = run(slide, null, { type: 'insertShape', preset: 'straightConnector1' })!.xml;
    expect(line).toContain('<p:cxnSp>');
    expect(line).toContain('<a:ext cx="3048000" cy="0"/>');
    expect(line).toContain('<a:tailEnd type="triangle"/>');

    const number = run(slide, null, { type: 'insertField', kind: 'slideNumber' })!.xml;
    expect(number).toMatch(
      /<a:fld id="\{[0-9A-F-]{36}\}" type="slidenum"><a:rPr lang="zh-CN" altLang="en-US" sz="1200"\/><a:t>‹#›<\/a:t><\/a:fld>/,
    );
  });

  it('writes fill and outline in shape-property order', () => {
    const shape =
      '<p:sp><p:nvSpPr><p:cNvPr id="2" name="S"/></p:nvSpPr><p:spPr><a:ln w="9525"><a:noFill/><a:prstDash val="dash"/></a:ln>' +
      '<a:prstGeom prst="rect"/><a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr></p:sp>';
    let xml = run(tree(shape), 2, { type: 'setShapeFill', colour: '00ff00' })!.xml;
    xml = run(xml, 2, { type: 'setShapeLine', colour: '112233' })!.xml;
    expect(xml).toContain(
      '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm><a:prstGeom prst="rect"/>' +
        '<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>' +
        '<a:ln w="9525"><a:solidFill><a:srgbClr val="112233"/></a:solidFill><a:prstDash val="dash"/></a:ln></p:spPr>',
    );
  });

  it('aligns to the slide and keeps a nudged element half on it', () => {
    const slide = tree(box(2, 'A', 0));
    expect(run(slide, 2, { type: 'alignShape', align: 'right' })?.xml).toContain(
      `<a:off x="${size.cx - 1000}" y="100"/>`,
    );
    expect(run(slide, 2, { type: 'alignShape', align: 'middleV' })?.xml).toContain(
      `<a:off x="0" y="${(size.cy - 500) / 2}"/>`,
    );
    expect(run(slide, 2, { type: 'move', dxPct: -50, dyPct: 0 })?.xml).toContain('<a:off x="-500" y="100"/>');
  });

  it('needs a selection, and a text body for text commands', () => {
    const slide = tree(box(2, 'A', 0));
    expect(run(slide, null, { type: 'runFormat', edit: { bold: true } })).toBeUndefined();
    expect(run(slide, 2, { type: 'runFormat', edit: { bold: true } })).toBeUndefined();
    expect(run(slide, 99, { type: 'deleteSelection' })).toBeUndefined();
    expect(run(slide, 2, { type: 'deleteSelection' })).toEqual({ xml: tree(), selected: null });
  });

  it('appends a symbol to the last text, or as a run before the paragraph end', () => {
    const withText = wrap('<p:sp><p:txBody><a:p><a:r><a:t>Amen</a:t></a:r></a:p></p:txBody></p:sp>');
    expect(run(withText, 2, { type: 'insertSymbol', symbol: '†' })?.xml).toContain('<a:t>Amen†</a:t>');
    const empty = wrap('<p:sp><p:txBody><a:p><a:endParaRPr lang="en-US"/></a:p></p:txBody></p:sp>');
    expect(run(empty, 2, { type: 'insertSymbol', symbol: '&' })?.xml).toContain(
      '<a:p><a:r><a:rPr lang="zh-CN"/><a:t>&amp;</a:t></a:r><a:endParaRPr lang="en-US"/></a:p>',
    );
  });
});
