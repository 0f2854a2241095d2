import { describe, expect, it } from 'vitest';
import { handmadePackage, pictureShape, PNG_1PX, slideXml, textBox, textDeck } from './fixtures/handmade';
import { zipSync } from 'fflate';
import { OpenPackage, pptxFile, type PptxSource } from './package';
import { readZip, zipLimits } from './zip';
import {
  deleteSlidesFromPptx,
  duplicateSlideInPptx,
  listPptxSlidesInPresentationOrder,
  reorderSlidesInPptx,
} from './slides';
import { deckTexts, open, problems } from './testing';

describe('presentation order', () => {
  it('lists slides by p:sldId order, skipping relationships to missing parts', async () => {
    const pkg = await open(textDeck(3));
    pkg.remove('ppt/slides/slide2.xml');
    const refs = await listPptxSlidesInPresentationOrder(pkg.toFile());
    expect(refs).toEqual([
      { index: 1, slideInFile: 1, slidePath: 'ppt/slides/slide1.xml' },
      { index: 2, slideInFile: 3, slidePath: 'ppt/slides/slide3.xml' },
    ]);
  });

  it.each([
    ['presentation part', 'ppt/presentation.xml'],
    ['presentation relationships', 'ppt/_rels/presentation.xml.rels'],
  ])('fails invalid_pptx without the %s', async (_, part) => {
    const pkg = await open(textDeck(1));
    pkg.remove(part);
    await expect(listPptxSlidesInPresentationOrder(pkg.toFile())).rejects.toThrow('invalid_pptx');
  });

  it('rejects bytes that are not a ZIP', async () => {
    await expect(listPptxSlidesInPresentationOrder(new TextEncoder().encode('not a zip'))).rejects.toThrow(
      'invalid_pptx',
    );
  });
});

describe('duplicate', () => {
  it.each([
    ['absent insertAfterPath appends', undefined, ['Slide 1', 'Slide 2', 'Slide 3', 'Slide 3']],
    ['null insertAfterPath puts the copy first', null, ['Slide 3', 'Slide 1', 'Slide 2', 'Slide 3']],
    ['a path puts the copy behind it', 'ppt/slides/slide1.xml', ['Slide 1', 'Slide 3', 'Slide 2', 'Slide 3']],
    ['an unknown path appends', 'ppt/slides/slide99.xml', ['Slide 1', 'Slide 2', 'Slide 3', 'Slide 3']],
  ] as const)('of the last slide: %s', async (_, insertAfterPath, expected) => {
    const input = textDeck(3, 'week.pptx');
    const { file, newSlidePath } = await duplicateSlideInPptx(input, 'ppt/slides/slide3.xml', { insertAfterPath });
    expect(newSlidePath).toBe('ppt/slides/slide4.xml');
    expect(file.name).toBe('week.pptx');
    expect(await deckTexts(file)).toEqual(expected);
    expect(await problems(file)).toEqual([]);
  });

  it('renumbers the copy relationships from rId9001 and rewrites picture and hyperlink references', async () => {
    const input = handmadePackage(
      [
        {
          xml: slideXml(pictureShape(2, 'rId2', 'rId3')),
          rels: [
            ['rId2', 'image', '../media/image1.png'],
            ['rId3', 'hyperlink', 'https://example.org/', true],
          ],
        },
      ],
      { 'image1.png': PNG_1PX },
    );
    const { file, newSlidePath } = await duplicateSlideInPptx(input, 'ppt/slides/slide1.xml');
    const pkg = await open(file);
    const xml = pkg.text(newSlidePath)!;
    const rels = pkg.text('ppt/slides/_rels/slide2.xml.rels')!;
    expect(xml).toContain('<a:blip r:embed="rId9002"/>');
    expect(xml).toContain('<a:hlinkClick r:id="rId9003"/>');
    expect(rels).toMatch(/Id="rId9001"[^>]*Target="..\/slideLayouts\/slideLayout1.xml"/);
    expect(rels).toMatch(/Id="rId9002"[^>]*Target="..\/media\/image1.png"/);
    expect(rels).toMatch(/Id="rId9003"[^>]*Target="https:\/\/example.org\/" TargetMode="External"/);
    // The source is untouched and both slides share the one media part.
    expect(pkg.text('ppt/slides/slide1.xml')).toContain('r:embed="rId2"');
    expect(pkg.names().filter((n) => n.startsWith('ppt/media/'))).toEqual(['ppt/media/image1.png']);
    expect(await problems(file)).toEqual([]);
  });

  it('blank copies lose their texts, whitespace-only texts stay', async () => {
    const input = handmadePackage([{ xml: slideXml(textBox(2, [['Title', ' ']])) }]);
    const { file, newSlidePath } = await duplicateSlideInPptx(input, 'ppt/slides/slide1.xml', { blank: true });
    const xml = (await open(file)).text(newSlidePath)!;
    expect(xml).toContain('<a:t></a:t>');
    expect(xml).toContain('<a:t> </a:t>');
  });

  it('fails slide_not_found for a missing slide and leaves the input untouched', async () => {
    const input = textDeck(1);
    const before = input.bytes.slice();
    await expect(duplicateSlideInPptx(input, 'ppt/slides/slide7.xml')).rejects.toThrow('slide_not_found');
    expect(input.bytes).toEqual(before);
  });
});

describe('delete and reorder', () => {
  it('returns the input itself for an empty delete list', async () => {
    const input = textDeck(2);
    expect(await deleteSlidesFromPptx(input, [])).toBe(input);
  });

  it('deletes slide, relationship, slide id and override but keeps media', async () => {
    const input = handmadePackage(
      [
        { xml: slideXml(pictureShape(2, 'rId2')), rels: [['rId2', 'image', '../media/image1.png']] },
        { xml: slideXml(textBox(2, [['Two']])) },
      ],
      { 'image1.png': PNG_1PX },
    );
    const file = await deleteSlidesFromPptx(input, ['ppt/slides/slide1.xml']);
    const pkg = await open(file);
    expect(pkg.has('ppt/slides/slide1.xml')).toBe(false);
    expect(pkg.has('ppt/slides/_rels/slide1.xml.rels')).toBe(false);
    expect(pkg.has('ppt/media/image1.png')).toBe(true);
    expect(pkg.text('[Content_Types].xml')).not.toContain('/ppt/slides/slide1.xml');
    expect(await deckTexts(file)).toEqual(['Two']);
    expect(await problems(file)).toEqual([]);
  });

  it('reorders by the given paths; an omitted slide leaves the show but keeps its part', async () => {
    const file = await reorderSlidesInPptx(textDeck(3), ['ppt/slides/slide3.xml', 'ppt/slides/slide1.xml']);
    expect(await deckTexts(file)).toEqual(['Slide 3', 'Slide 1']);
    const pkg = await open(file);
    expect(pkg.has('ppt/slides/slide2.xml')).toBe(true);
    expect(pkg.text('ppt/presentation.xml')).toContain(
      '<p:sldIdLst><p:sldId id="258" r:id="rId4"/><p:sldId id="256" r:id="rId2"/></p:sldIdLst>',
    );
  });
});

describe('slide sections', () => {
  const sections = (xml: string) =>
    [...xml.matchAll(/<p14:section name="(\w+)"[^>]*>(.*?)<\/p14:section>/g)].map(
      (m) => `${m[1]}:${[...m[2].matchAll(/id="(\d+)"/g)].map((x) => x[1]).join(',')}`,
    );
  const deck = () =>
    textDeck(3, undefined, [
      ['A', 2],
      ['B', 1],
    ]);
  const presentationOf = async (file: PptxSource) => (await open(file)).text('ppt/presentation.xml')!;

  it.each([
    ['delete', () => deleteSlidesFromPptx(deck(), ['ppt/slides/slide2.xml']), ['A:256', 'B:258']],
    [
      'duplicate to the front',
      async () => (await duplicateSlideInPptx(deck(), 'ppt/slides/slide3.xml', { insertAfterPath: null })).file,
      ['A:259,256,257', 'B:258'],
    ],
    [
      'reorder',
      () => reorderSlidesInPptx(deck(), ['ppt/slides/slide3.xml', 'ppt/slides/slide1.xml', 'ppt/slides/slide2.xml']),
      ['A:', 'B:258,256,257'],
    ],
  ])('follow a %s', async (_, run, expected) => {
    const file = await run();
    expect(sections(await presentationOf(file))).toEqual(expected);
    expect(await problems(file)).toEqual([]);
  });
});

describe('container', () => {
  it('writes every entry stored, keeps the order and appends new entries', async () => {
    const input = textDeck(2);
    const { file } = await duplicateSlideInPptx(input, 'ppt/slides/slide1.xml');
    const original = readZip(input.bytes).map((e) => e.name);
    const written = readZip(file.bytes);
    expect(written.every((e) => e.method === 0)).toBe(true);
    expect(written.map((e) => e.name)).toEqual([
      ...original,
      'ppt/slides/_rels/slide3.xml.rels',
      'ppt/slides/slide3.xml',
    ]);
  });

  it('reads DEFLATE entries and writes them stored with the same content', async () => {
    const source = await open(textDeck(1));
    const zipped = zipSync(Object.fromEntries(source.names().map((n) => [n, [source.bytes(n)!, { level: 9 }]])));
    const again = OpenPackage.fromBytes(OpenPackage.fromBytes(zipped).toBytes());
    for (const name of source.names()) expect(again.bytes(name)).toEqual(source.bytes(name));
  });

  it('keeps the default name when the input has none', async () => {
    const { file } = await duplicateSlideInPptx(pptxFile(textDeck(1).bytes, ''), 'ppt/slides/slide1.xml');
    expect(file.name).toBe('presentation.pptx');
    expect(file.type).toBe('application/vnd.openxmlformats-officedocument.presentationml.presentation');
  });

  const bomb = () => zipSync({ 'ppt/media/zeros.bin': [new Uint8Array(4 * 1024 * 1024), { level: 9 }] });
  const lying = () => {
    // The directory declares 10 bytes for an entry that inflates to 100.
    const bytes = zipSync({ 'a.xml': [new Uint8Array(100).fill(65), { level: 9 }] });
    const view = new DataView(bytes.buffer);
    const central = bytes.findLastIndex((_, i) => i + 4 <= bytes.length && view.getUint32(i, true) === 0x02014b50);
    view.setUint32(central + 24, 10, true);
    return bytes;
  };
  it.each([
    ['an entry expanding beyond the ratio limit', bomb, {}],
    ['more entries than allowed', () => textDeck(1).bytes, { maxEntries: 5 }],
    ['a total size beyond the limit', () => textDeck(1).bytes, { maxTotalSize: 1000 }],
    ['an entry inflating beyond its declared size', lying, {}],
    ['a truncated file', () => textDeck(1).bytes.slice(0, 400), {}],
  ])('rejects %s with invalid_pptx', async (_, make, limits) => {
    const saved = { ...zipLimits };
    Object.assign(zipLimits, limits);
    try {
      const bytes = make();
      expect(() => {
        const pkg = OpenPackage.fromBytes(bytes);
        for (const name of pkg.names()) pkg.bytes(name);
      }).toThrow('invalid_pptx');
    } finally {
      Object.assign(zipLimits, saved);
    }
  });
});
