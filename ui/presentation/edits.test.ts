import { afterEach, describe, expect, it } from 'vitest';
import { loadCachedPackage } from './cache';
import {
  applyBackgroundEditsToPptx,
  applyImageReplacementsToPptx,
  applySlideEditsToPptx,
  editSlideInPackage,
  insertPictureIntoSlide,
  readSlideSize,
} from './edits';
import {
  createSlidePlaceholder,
  parsePptxSlidesDetailed,
  slideDisplayImageUrl,
  slidesContentEqual,
  type SlideEntry,
} from './entries';
import { handmadePackage, pictureShape, PNG_1PX, slideXml, textBox, textDeck } from './fixtures/handmade';
import { setImageHandles } from './media';
import { OpenPackage, pptxFile } from './package';
import { deckTexts, open, problems } from './testing';

let counter = 0;
const restore = setImageHandles({ create: (_, type) => `handle:${type}:${++counter}`, revoke: () => {} });
afterEach(() => void (counter = 0));
void restore;

const png = () => new Blob([PNG_1PX], { type: 'image/png' });

const pictureDeck = () =>
  handmadePackage(
    [
      { xml: slideXml(textBox(2, [['Welcome'], ['Line two']])) },
      {
        xml: slideXml(pictureShape(2, 'rId2'), {
          bg: '<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId3"/></a:blipFill></p:bgPr></p:bg>',
        }),
        rels: [
          ['rId2', 'image', '../media/image1.png'],
          ['rId3', 'image', '../media/image2.png'],
        ],
      },
      {
        xml: slideXml('', { bg: '<p:bg><p:bgPr><a:solidFill><a:srgbClr val="0b5394"/></a:solidFill></p:bgPr></p:bg>' }),
      },
      { xml: slideXml('') },
    ],
    { 'image1.png': PNG_1PX, 'image2.png': PNG_1PX },
    { name: 'deck.pptx' },
  );

describe('slide summaries', () => {
  it('reads titles, snippets, pictures and backgrounds', async () => {
    const entries = await parsePptxSlidesDetailed(pictureDeck(), { sourceItemId: 'blob-1' });
    expect(entries.map((e) => [e.title, e.snippet, e.backgroundKind, e.editable])).toEqual([
      ['Welcome', 'Line two', 'none', true],
      ['第 2 页', '', 'image', true],
      ['幻灯片 3', '', 'solid', true],
      ['幻灯片 4', '', 'none', false],
    ]);
    expect(entries[1].imageMediaPaths).toEqual(['ppt/media/image1.png']);
    expect(entries[1].backgroundMediaPath).toBe('ppt/media/image2.png');
    expect(entries[1].imageUrls[0]).toMatch(/^handle:image\/png:/);
    expect(entries[2].backgroundColor).toBe('0B5394');
    expect(entries[0].sourceFile).toBe('deck.pptx');
    expect((await parsePptxSlidesDetailed(pictureDeck().bytes, { sourceFile: 'x.pptx' }))[0].sourceFile).toBe('x.pptx');
    expect(entries[0].sourceItemId).toBe('blob-1');
  });

  it('prefers a replacement preview over the original picture', async () => {
    const [, entry] = await parsePptxSlidesDetailed(pictureDeck());
    expect(slideDisplayImageUrl(entry, 0)).toBe(entry.imageUrls[0]);
    expect(slideDisplayImageUrl({ ...entry, imagePreviewUrls: { 'ppt/media/image1.png': 'preview' } }, 0)).toBe(
      'preview',
    );
    expect(slideDisplayImageUrl(entry, 3)).toBe('');
  });
});

describe('backgrounds and pictures', () => {
  it('writes a solid background into a slide without one and replaces an image background', async () => {
    const entries = await parsePptxSlidesDetailed(pictureDeck());
    const file = await applyBackgroundEditsToPptx(pictureDeck(), [
      { ...entries[0], backgroundKind: 'solid', backgroundColor: '#ff8800' },
      { ...entries[3], backgroundReplacement: png() },
    ]);
    const pkg = await open(file);
    expect(pkg.text('ppt/slides/slide1.xml')).toContain(
      '<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val="FF8800"/></a:solidFill></p:bgPr></p:bg>',
    );
    // A new media part, a relationship reusing nothing, and the picture background.
    expect(pkg.has('ppt/media/image3.png')).toBe(true);
    expect(pkg.text('ppt/slides/_rels/slide4.xml.rels')).toContain(
      'Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image3.png"',
    );
    expect(pkg.text('ppt/slides/slide4.xml')).toContain('<a:blip r:embed="rId2"><a:alphaModFix/></a:blip>');
    expect(await problems(file)).toEqual([]);
  });

  it('overwrites the existing background media in place', async () => {
    const entries = await parsePptxSlidesDetailed(pictureDeck());
    const replacement = new Blob([new Uint8Array([1, 2, 3])], { type: 'image/jpeg' });
    const pkg = await open(
      await applyBackgroundEditsToPptx(pictureDeck(), [{ ...entries[1], backgroundReplacement: replacement }]),
    );
    expect(pkg.bytes('ppt/media/image2.png')).toEqual(new Uint8Array([1, 2, 3]));
    expect(pkg.names().filter((n) => n.startsWith('ppt/media/'))).toHaveLength(2);
  });

  it('puts the background first in a cSld whose start tag has attributes', async () => {
    const deck = handmadePackage([{ xml: slideXml('').replace('<p:cSld>', '<p:cSld name="x">') }]);
    const [entry] = await parsePptxSlidesDetailed(deck);
    const file = await applyBackgroundEditsToPptx(deck, [
      { ...entry, backgroundKind: 'solid', backgroundColor: '000000' },
    ]);
    expect((await open(file)).text('ppt/slides/slide1.xml')).toContain(
      '<p:cSld name="x"><p:bg><p:bgPr><a:solidFill><a:srgbClr val="000000"/></a:solidFill></p:bgPr></p:bg><p:spTree>',
    );
  });

  it('returns the input for no image replacements and overwrites media otherwise', async () => {
    const deck = pictureDeck();
    const entries = await parsePptxSlidesDetailed(deck);
    expect(await applyImageReplacementsToPptx(deck, entries)).toBe(deck);
    const bytes = new Uint8Array([9, 9]);
    const file = await applyImageReplacementsToPptx(deck, [
      { ...entries[1], imageReplacements: { 'ppt/media/image1.png': new Blob([bytes]) } },
    ]);
    expect((await open(file)).bytes('ppt/media/image1.png')).toEqual(bytes);
  });

  it('inserts a picture with the default box, a new id and a new media part', async () => {
    const file = await insertPictureIntoSlide(pictureDeck(), 'ppt/slides/slide1.xml', png());
    const pkg = await open(file);
    const xml = pkg.text('ppt/slides/slide1.xml')!;
    expect(xml).toContain('<p:cNvPr id="3" name="Picture 3"/>');
    expect(xml).toContain('<a:off x="1645920" y="1131570"/><a:ext cx="4114800" cy="2160270"/>');
    expect(xml).toMatch(/<a:blip r:embed="rId2"\/>.*<\/p:pic><\/p:spTree>/);
    expect(pkg.has('ppt/media/image3.png')).toBe(true);
    expect(await problems(file)).toEqual([]);
  });

  it('editSlideInPackage returns the input for a missing slide and creates missing relationships', async () => {
    const deck = textDeck(1);
    expect(await editSlideInPackage(deck, 'ppt/slides/slide9.xml', (c) => c)).toBe(deck);
    const pkg = await open(deck);
    pkg.remove('ppt/slides/_rels/slide1.xml.rels');
    const file = await editSlideInPackage(pkg.toFile(), 'ppt/slides/slide1.xml', (c) => ({
      ...c,
      slideXml: c.slideXml,
    }));
    expect((await open(file)).text('ppt/slides/_rels/slide1.xml.rels')).toContain(
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>',
    );
  });

  it.each([
    ['<p:sldSz cx="12192000" cy="6858000"/>', { cx: 12192000, cy: 6858000 }],
    ['<p:sldSz cx="0" cy="abc"/>', { cx: 9144000, cy: 5143500 }],
    ['', { cx: 9144000, cy: 5143500 }],
  ])('reads the slide size from %j', async (sldSz, expected) => {
    const pkg = await open(textDeck(1));
    pkg.setText(
      'ppt/presentation.xml',
      pkg.text('ppt/presentation.xml')!.replace('<p:sldSz cx="9144000" cy="5143500"/>', sldSz),
    );
    expect(readSlideSize(pkg)).toEqual(expected);
  });
});

describe('save path', () => {
  it('duplicates after the remembered slide, deletes removed slides and writes changed texts', async () => {
    const deck = textDeck(3);
    const original = await parsePptxSlidesDetailed(deck);
    const copy = createSlidePlaceholder(original[0]);
    const blank = createSlidePlaceholder(original[2], { blank: true });
    const edited: SlideEntry[] = [original[0], copy, { ...original[2], title: 'Renamed' }, blank];
    const file = await applySlideEditsToPptx(deck, original, edited);
    expect(await deckTexts(file)).toEqual(['Slide 1', 'Slide 1（副本）', 'Renamed', '']);
    expect(await problems(file)).toEqual([]);
    expect((await open(file)).has('ppt/slides/slide2.xml')).toBe(false);
  });

  it('a first new entry follows its own insertAfterPath (null = first)', async () => {
    const deck = textDeck(2);
    const original = await parsePptxSlidesDetailed(deck);
    const copy = createSlidePlaceholder(original[1], { insertAfterPath: null });
    const file = await applySlideEditsToPptx(deck, original, [copy, ...original]);
    expect(await deckTexts(file)).toEqual(['Slide 2（副本）', 'Slide 1', 'Slide 2']);
  });

  it('applies shape text overrides to a slide XML override and to the package', async () => {
    const deck = textDeck(2);
    const original = await parsePptxSlidesDetailed(deck);
    const replacementXml = slideXml(textBox(2, [['From override']]));
    const edited = [
      { ...original[0], slideXmlOverride: replacementXml, shapeTextOverrides: { 0: 'Overridden' } },
      { ...original[1], shapeTextOverrides: { 0: { text: 'Styled', bold: true } } },
    ];
    expect(slidesContentEqual(original, edited)).toBe(false);
    const pkg = await open(await applySlideEditsToPptx(deck, original, edited));
    expect(pkg.text('ppt/slides/slide1.xml')).toContain('<a:t>Overridden</a:t>');
    expect(pkg.text('ppt/slides/slide2.xml')).toContain('<a:rPr b="1" lang="en-US"/><a:t>Styled</a:t>');
  });
});

describe('package cache', () => {
  it('shares one opening per blob object and forgets failures', async () => {
    const deck = textDeck(1);
    const first = loadCachedPackage(deck);
    expect(loadCachedPackage(deck)).toBe(first);
    expect(await first).toBeInstanceOf(OpenPackage);
    // Same bytes, different object: a separate opening.
    expect(loadCachedPackage(pptxFile(deck.bytes))).not.toBe(first);
    const broken = new Uint8Array([1, 2, 3]);
    const failed = loadCachedPackage(broken);
    await expect(failed).rejects.toThrow('invalid_pptx');
    expect(loadCachedPackage(broken)).not.toBe(failed);
    await expect(loadCachedPackage(broken)).rejects.toThrow('invalid_pptx');
  });
});
