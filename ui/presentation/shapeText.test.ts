import { describe, expect, it } from 'vitest';
import { slideXml, textBox } from './fixtures/handmade';
import { applyShapeTextOverride, findTextShapes, normaliseOverride, overridesEqual } from './shapeText';
import { findElement } from './xml';

const bold = '<a:rPr lang="en-US" b="1"/>';
const italic = '<a:rPr lang="en-US" i="1"/>';

function body(xml: string): string {
  return findElement(xml, 'p:txBody')!.text;
}

describe('text merge', () => {
  it('joins inserted text to the run before it and keeps the formatting of the rest', () => {
    const xml = slideXml(textBox(2, [['Hello ', 'world']], { rPr: [bold, italic] }));
    const out = applyShapeTextOverride(xml, 0, 'Hello brave world');
    expect(body(out)).toContain(
      `<a:r>${bold}<a:t xml:space="preserve">Hello brave </a:t></a:r><a:r>${italic}<a:t>world</a:t></a:r>`,
    );
    // Outside the text body nothing changes.
    expect(out.replace(body(out), '')).toBe(xml.replace(body(xml), ''));
  });

  it.each([
    [
      'deletion inside the second run',
      ['Hello ', 'big world'],
      'Hello world',
      `<a:r>${bold}<a:t xml:space="preserve">Hello </a:t></a:r><a:r>${italic}<a:t>world</a:t></a:r>`,
    ],
    [
      'text replaced from the start takes the first suffix run',
      ['Hi ', 'there'],
      'Yo there',
      `<a:r>${bold}<a:t xml:space="preserve">Yo </a:t></a:r><a:r>${italic}<a:t>there</a:t></a:r>`,
    ],
    ['an empty line leaves one empty run', ['a', 'b'], '', `<a:r>${bold}<a:t xml:space="preserve"></a:t></a:r>`],
    ['markup characters are escaped', ['a', 'b'], 'a<b>&"', `<a:r>${bold}<a:t>a&lt;b&gt;&amp;&quot;</a:t></a:r>`],
  ])('%s', (_, runs, text, expected) => {
    const out = applyShapeTextOverride(slideXml(textBox(2, [runs], { rPr: [bold, italic] })), 0, text);
    expect(body(out)).toContain(expected);
  });

  it('an unchanged text leaves the slide byte for byte', () => {
    const xml = slideXml(textBox(2, [['One'], ['Two']]));
    expect(applyShapeTextOverride(xml, 0, 'One\r\nTwo')).toBe(xml);
  });

  it('all-empty paragraphs receive one paragraph per line with the first paragraph properties', () => {
    const empty =
      '<p:sp><p:nvSpPr><p:cNvPr id="2" name="T"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="10" cy="10"/></a:xfrm></p:spPr>' +
      '<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr algn="ctr"/><a:r><a:rPr sz="2400"/><a:t></a:t></a:r><a:endParaRPr sz="2400"/></a:p><a:p><a:endParaRPr/></a:p></p:txBody></p:sp>';
    const out = applyShapeTextOverride(slideXml(empty), 0, 'First\nSecond');
    expect(body(out)).toBe(
      '<p:txBody><a:bodyPr/><a:lstStyle/>' +
        '<a:p><a:pPr algn="ctr"/><a:r><a:rPr sz="2400"/><a:t>First</a:t></a:r><a:endParaRPr sz="2400"/></a:p>' +
        '<a:p><a:pPr algn="ctr"/><a:r><a:rPr sz="2400"/><a:t>Second</a:t></a:r><a:endParaRPr sz="2400"/></a:p></p:txBody>',
    );
  });

  it('keeps blank paragraphs, empties paragraphs beyond the lines and appends extra lines', () => {
    const xml = slideXml(textBox(2, [['One'], [' '], ['Two'], ['Three']]));
    const fewer = body(applyShapeTextOverride(xml, 0, 'Uno'));
    expect(fewer.match(/<a:p>/g)).toHaveLength(4);
    expect(fewer).toContain('<a:t> </a:t>');
    expect(fewer).toContain('<a:t xml:space="preserve"></a:t>');
    const more = body(applyShapeTextOverride(xml, 0, 'One\nTwo\nThree\nFour'));
    expect(more).toContain(
      '<a:p><a:pPr/><a:r><a:rPr lang="en-US"/><a:t>Four</a:t></a:r><a:endParaRPr/></a:p></p:txBody>',
    );
  });
});

describe('styled rebuild', () => {
  it('drops a custom list style and end-paragraph properties and applies the style', () => {
    const xml = slideXml(
      textBox(2, [['Old'], ['Text']], {
        rPr: [
          '<a:rPr lang="en-US" sz="1800" b="1"><a:latin typeface="Arial"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:rPr>',
        ],
        lstStyle: '<a:lstStyle><a:lvl1pPr algn="r"/></a:lstStyle>',
      }),
    );
    const out = body(
      applyShapeTextOverride(xml, 0, {
        text: 'New\n\nLines',
        fontFamily: ' Lato ',
        fontSizePt: 20.5,
        bold: false,
        italic: true,
      }),
    );
    expect(out).toBe(
      '<p:txBody><a:bodyPr wrap="square"/><a:lstStyle/>' +
        ['New', null, 'Lines']
          .map(
            (line) =>
              '<a:p><a:r><a:rPr i="1" lang="en-US" sz="2050"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>' +
              '<a:latin typeface="Lato"/><a:ea typeface="Lato"/><a:cs typeface="Lato"/></a:rPr>' +
              (line === null ? '<a:t xml:space="preserve"> </a:t>' : `<a:t>${line}</a:t>`) +
              '</a:r></a:p>',
          )
          .join('') +
        '</p:txBody>',
    );
  });
});

describe('text shapes', () => {
  it('counts only p:sp with a text body and own offset and extent, group members included', () => {
    const noGeometry =
      '<p:sp><p:nvSpPr><p:cNvPr id="3" name="x"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>skip</a:t></a:r></a:p></p:txBody></p:sp>';
    const group = `<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>${textBox(4, [['In group']])}</p:grpSp>`;
    const xml = slideXml(textBox(2, [['First']]) + noGeometry + group);
    expect(findTextShapes(xml)).toHaveLength(2);
    expect(applyShapeTextOverride(xml, 1, 'Changed')).toContain('<a:t>Changed</a:t>');
    expect(applyShapeTextOverride(xml, 5, 'Nothing')).toBe(xml);
  });

  it('normalises and compares overrides', () => {
    expect(normaliseOverride(undefined, 'd')).toEqual({ text: 'd' });
    expect(overridesEqual('a', { text: 'a', bold: false, fontFamily: '', fontSizePt: 0 })).toBe(true);
    expect(overridesEqual('a', { text: 'a', italic: true })).toBe(false);
  });
});
