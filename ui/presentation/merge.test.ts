import { describe, expect, it } from 'vitest';
import {
  handmadePackage,
  handmadeParts,
  LAYOUT_XML,
  pictureShape,
  PNG_1PX,
  slideXml,
  textBox,
  textDeck,
  zipParts,
} from './fixtures/handmade';
import {
  applyMiniPresentations,
  extractSlidesByIndex,
  extractSlidesBySlideInFile,
  isWellFormedPresentation,
  mergeMiniPresentation,
  tagsBalanced,
} from './merge';
import { pptxFile } from './package';
import { deckTexts, open, problems } from './testing';

const mini = (count: number, options: { layoutXml?: string } = {}) =>
  handmadePackage(
    Array.from({ length: count }, (_, i) => ({
      xml: slideXml(textBox(2, [[`Mini ${i + 1}`]]) + pictureShape(3, 'rId7')),
      rels: [
        ['rId7', 'image', '../media/image7.png'],
        ['rId8', 'notesSlide', '../notesSlides/notesSlide1.xml'],
      ] as const,
    })),
    { 'image7.png': PNG_1PX },
    options,
  );

const base = () => textDeck(31);
const tail = (texts: string[]) => texts.slice(26);

describe('merging a mini package', () => {
  it.each([
    [3, ['Slide 27', 'Mini 1', 'Mini 2', 'Mini 3', 'Slide 31']],
    [1, ['Slide 27', 'Mini 1', 'Slide 31']],
    [5, ['Slide 27', 'Mini 1', 'Mini 2', 'Mini 3', 'Mini 4', 'Mini 5', 'Slide 31']],
  ])('replaces template slides 28-30 with %i slides', async (count, expected) => {
    const bytes = await mergeMiniPresentation(base(), mini(count), [28, 29.7, 30, -1, NaN]);
    expect(tail(await deckTexts(bytes))).toEqual(expected);
    expect(await problems(bytes)).toEqual([]);
  });

  it('treats a number given twice as one slide', async () => {
    const bytes = await mergeMiniPresentation(base(), mini(1), [28, 28, 29]);
    expect(tail(await deckTexts(bytes))).toEqual(['Slide 27', 'Mini 1', 'Slide 30', 'Slide 31']);
    expect(await problems(bytes)).toEqual([]);
  });

  it('appends after the last given slide and keeps the template slides', async () => {
    const bytes = await mergeMiniPresentation(base(), mini(2), [28, 29], { appendAfter: true });
    expect(tail(await deckTexts(bytes))).toEqual([
      'Slide 27',
      'Slide 28',
      'Slide 29',
      'Mini 1',
      'Mini 2',
      'Slide 30',
      'Slide 31',
    ]);
    expect(await problems(bytes)).toEqual([]);
  });

  it('reuses identical layouts and masters, copies media once and drops notes', async () => {
    const bytes = await applyMiniPresentations(base(), [
      { slideInFiles: [28], miniPptx: mini(2) },
      { slideInFiles: [30], miniPptx: mini(1) },
      { slideInFiles: [], miniPptx: mini(1) },
    ]);
    const pkg = await open(bytes);
    expect(pkg.names().filter((n) => /slide(Layout|Master)\d+\.xml$/.test(n))).toEqual([
      'ppt/slideMasters/slideMaster1.xml',
      'ppt/slideLayouts/slideLayout1.xml',
    ]);
    // One copy per mini package, named from 1 (image7.png becomes image1.png, then image2.png).
    expect(pkg.names().filter((n) => n.startsWith('ppt/media/'))).toEqual([
      'ppt/media/image1.png',
      'ppt/media/image2.png',
    ]);
    expect(pkg.text('ppt/slides/_rels/slide28.xml.rels')).toContain('Target="../media/image1.png"');
    expect(pkg.text('ppt/slides/_rels/slide28.xml.rels')).not.toContain('notesSlide');
    expect(await problems(bytes)).toEqual([]);
  });

  it('imports a different layout with its master and theme under fresh names and ids', async () => {
    const other = LAYOUT_XML.replace('name="Blank"', 'name="Other"');
    const bytes = await mergeMiniPresentation(base(), mini(1, { layoutXml: other }), [28]);
    const pkg = await open(bytes);
    expect(pkg.text('ppt/slides/_rels/slide28.xml.rels')).toContain('Target="../slideLayouts/slideLayout2.xml"');
    expect(pkg.text('ppt/slideLayouts/_rels/slideLayout2.xml.rels')).toContain(
      'Target="../slideMasters/slideMaster2.xml"',
    );
    expect(pkg.text('ppt/slideMasters/_rels/slideMaster2.xml.rels')).toContain('Target="../theme/theme2.xml"');
    expect(pkg.text('ppt/slideMasters/slideMaster2.xml')).toContain('<p:sldLayoutId id="2147483650" r:id="rId1"/>');
    const presentation = pkg.text('ppt/presentation.xml')!;
    expect(presentation).toMatch(/<p:sldMasterId id="2147483651" r:id="rId(\d+)"\/><\/p:sldMasterIdLst>/);
    expect(pkg.text('[Content_Types].xml')).toContain('<Override PartName="/ppt/slideMasters/slideMaster2.xml"');
    expect(await problems(bytes)).toEqual([]);
  });

  it('gives an imported master its own copy of a layout the deck already had', async () => {
    // Slide 1 uses a layout identical to the deck's (reused); slide 2 uses a second layout of the
    // same master that its layout list leaves out, which brings the master in after the reuse.
    const parts = handmadeParts([1, 2].map((n) => ({ xml: slideXml(textBox(2, [[`Mini ${n}`]])) }))).map(
      ([name, data]): [string, Uint8Array | string] =>
        name === 'ppt/slides/_rels/slide2.xml.rels'
          ? [name, (data as string).replace('slideLayout1.xml', 'slideLayout2.xml')]
          : [name, data],
    );
    parts.push(
      ['ppt/slideLayouts/slideLayout2.xml', LAYOUT_XML.replace('name="Blank"', 'name="Other"')],
      ['ppt/slideLayouts/_rels/slideLayout2.xml.rels', parts.find(([n]) => n.endsWith('slideLayout1.xml.rels'))![1]],
    );
    const miniDeck = zipParts(parts);
    const bytes = await mergeMiniPresentation(base(), miniDeck, [28, 29]);
    expect(tail(await deckTexts(bytes))).toEqual(['Slide 27', 'Mini 1', 'Mini 2', 'Slide 30', 'Slide 31']);
    const pkg = await open(bytes);
    expect(pkg.text('ppt/slides/_rels/slide28.xml.rels')).toContain('Target="../slideLayouts/slideLayout1.xml"');
    expect(await problems(bytes)).toEqual([]);
    expect(pkg.text('ppt/slideMasters/_rels/slideMaster2.xml.rels')).not.toContain('slideLayout1.xml"');
  });

  it('keeps the section marker of the replaced template slide', async () => {
    const deck = handmadePackage([{ xml: slideXml(textBox(2, [['T']]), { marker: 'offering' }) }]);
    const miniDeck = handmadePackage([{ xml: slideXml(textBox(2, [['M']]), { marker: 'other' }) }]);
    const bytes = await mergeMiniPresentation(deck, miniDeck, [1]);
    const xml = (await open(bytes)).text('ppt/slides/slide1.xml')!;
    expect(xml).toContain('descr="pelorin-section:offering"');
    expect(xml).not.toContain('pelorin-section:other');
    expect(await problems(bytes)).toEqual([]);
  });

  it.each([
    ['no valid numbers', mini(1), [0, NaN]],
    ['numbers naming no base slide', mini(1), [99]],
    ['a mini package without slides', handmadePackage([]), [28]],
  ])('returns the base unchanged for %s', async (_, miniDeck, numbers) => {
    const bytes = await mergeMiniPresentation(base(), miniDeck, numbers);
    expect(await deckTexts(bytes)).toEqual(await deckTexts(base()));
    expect(await problems(bytes)).toEqual([]);
  });
});

describe('extracting slides', () => {
  it('keeps the slides at the given positions or part numbers', async () => {
    const byIndex = await extractSlidesByIndex(textDeck(4), [4, 2.5, 9]);
    const byNumber = await extractSlidesBySlideInFile(textDeck(4), [3]);
    expect(await deckTexts(byIndex)).toEqual(['Slide 2', 'Slide 4']);
    expect(await deckTexts(byNumber)).toEqual(['Slide 3']);
    expect([await problems(byIndex), await problems(byNumber)]).toEqual([[], []]);
  });

  it.each([
    ['invalid_slides', () => extractSlidesByIndex(textDeck(2), [0, -3, Infinity])],
    ['slides_not_found', () => extractSlidesByIndex(textDeck(2), [5])],
    ['slides_not_found', () => extractSlidesBySlideInFile(textDeck(2), [7])],
  ])('fails %s', async (code, run) => {
    await expect(run()).rejects.toThrow(code);
  });
});

describe('well-formedness of uploads', () => {
  it.each([
    ['a plain deck', textDeck(2), true],
    ['a package without slides', handmadePackage([]), false],
    ['a slide with an unclosed element', handmadePackage([{ xml: slideXml('<p:sp>') }]), false],
    ['bytes that are no ZIP', pptxFile(new Uint8Array([80, 75, 3, 4])), false],
  ])('%s → %s', async (_, deck, expected) => {
    expect(await isWellFormedPresentation(deck)).toBe(expected);
  });

  it.each([
    ['<a x="1>2"><b/><!-- <c> --><?pi <d>?></a>', true],
    ['<a><b></a></b>', false],
    ['<a>1 < 2</a>', false],
    ['<a></a></a>', false],
  ])('tag balance of %s', (xml, expected) => {
    expect(tagsBalanced(xml)).toBe(expected);
  });
});
