import { describe, expect, it } from 'vitest';
import { slideXml, textBox } from './fixtures/handmade';
import {
  applyIndexedTextReplacementsToSlideXml,
  applyTextsToSlideXml,
  clearSlideTexts,
  extractTexts,
  readSectionMarker,
  writeSectionMarker,
} from './slideXml';

describe('texts', () => {
  it('extracts every t element with any prefix, collapsing whitespace and decoding entities', () => {
    expect(extractTexts('<a:t>  A\n &amp; B </a:t><t>plain</t><x:t> </x:t><a:tbl/><a:t>&lt;C&gt;</a:t>')).toEqual([
      'A & B',
      'plain',
      '<C>',
    ]);
  });

  it('fills non-blank text elements from the title and snippet pieces', () => {
    const xml = '<a:t>one</a:t><a:t> </a:t><a:t xml:space="preserve">two</a:t><a:t>three</a:t><a:t>four</a:t>';
    expect(applyTextsToSlideXml(xml, 'T&1', 'a · b\n\n')).toBe(
      '<a:t>T&amp;1</a:t><a:t> </a:t><a:t xml:space="preserve">a</a:t><a:t>b</a:t><a:t>four</a:t>',
    );
  });

  it('clears texts but keeps whitespace-only ones', () => {
    expect(clearSlideTexts('<a:t lang="x">A</a:t><a:t> </a:t><t>B</t>')).toBe(
      '<a:t lang="x"></a:t><a:t> </a:t><t></t>',
    );
  });
});

describe('indexed run replacement', () => {
  const runs =
    '<a:r><a:rPr sz="1000"/><a:t>zero</a:t></a:r><a:r><a:rPr/><a:t></a:t></a:r><a:r><a:t> </a:t></a:r>' +
    '<a:fld id="f"><a:t>field</a:t></a:fld><a:r><a:rPr lang="en"/><a:t>two</a:t></a:r>';

  it.each([
    [
      'counts whitespace runs but not empty ones or fields',
      [{ textIndex: 2, text: 'X' }],
      '<a:rPr lang="en"/><a:t>X</a:t>',
    ],
    ['replaces an existing size', [{ textIndex: 0, text: 'Z', fontSizePt: 12.345 }], '<a:rPr sz="1235"/><a:t>Z</a:t>'],
    [
      'inserts a size right after <a:rPr',
      [{ textIndex: 2, text: 'Y', fontSizePt: 20 }],
      '<a:rPr sz="2000" lang="en"/><a:t>Y</a:t>',
    ],
    [
      'the last replacement for an index wins',
      [
        { textIndex: 0, text: 'a' },
        { textIndex: 0, text: 'b' },
      ],
      '<a:rPr sz="1000"/><a:t>b</a:t>',
    ],
    ['a run without rPr gets no size', [{ textIndex: 1, text: 'S', fontSizePt: 30 }], '<a:r><a:t>S</a:t></a:r>'],
  ])('%s', (_, replacements, expected) => {
    expect(applyIndexedTextReplacementsToSlideXml(runs, replacements)).toContain(expected);
  });
});

describe('section markers', () => {
  const plain = slideXml(textBox(2, [['x']]));

  it.each([
    [
      'adds the marker to the first cNvPr',
      plain,
      'offering',
      '<p:cNvPr id="1" name="" descr="pelorin-section:offering"/>',
    ],
    [
      'replaces an existing marker',
      slideXml('', { marker: 'cover' }),
      'birthday',
      'descr="pelorin-section:birthday"/>',
    ],
    ['strips double quotes from the id', plain, 'a"b', 'descr="pelorin-section:ab"'],
    [
      'moves a marker written after the closing slash',
      plain.replace('<p:cNvPr id="1" name=""/>', '<p:cNvPr id="1" name=""/ descr="pelorin-section:old">'),
      'new',
      '<p:cNvPr id="1" name="" descr="pelorin-section:new"/>',
    ],
  ])('%s', (_, xml, id, expected) => {
    const out = writeSectionMarker(xml, id);
    expect(out).toContain(expected);
    expect(out.match(/pelorin-section/g)).toHaveLength(1);
  });

  it('reads the first marker trimmed; an empty id is no marker', () => {
    expect(readSectionMarker(slideXml('', { marker: ' worship ' }))).toBe('worship');
    expect(readSectionMarker(slideXml('', { marker: ' ' }))).toBeUndefined();
    expect(readSectionMarker(slideXml(''))).toBeUndefined();
  });
});
