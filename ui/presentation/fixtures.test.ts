// The engine against packages written by other programs.
import { describe, expect, it } from 'vitest';
import { applySlideEditsToPptx } from './edits';
import { createSlidePlaceholder, parsePptxSlidesDetailed } from './entries';
import { fixture } from './fixtures/load';
import { textDeck } from './fixtures/handmade';
import { mergeMiniPresentation } from './merge';
import { type PptxSource } from './package';
import {
  deleteSlidesFromPptx,
  duplicateSlideInPptx,
  listPptxSlidesInPresentationOrder,
  reorderSlidesInPptx,
} from './slides';
import { deckTexts, open, problems } from './testing';

/** Each deck operation on a third-party deck: [the base the output was made from, the output]. */
const operations: [string, (deck: PptxSource) => Promise<[PptxSource, PptxSource]>][] = [
  ['delete', async (deck) => [deck, await deleteSlidesFromPptx(deck, ['ppt/slides/slide1.xml'])]],
  [
    'duplicate',
    async (deck) => [deck, (await duplicateSlideInPptx(deck, 'ppt/slides/slide2.xml', { insertAfterPath: null })).file],
  ],
  [
    'reorder',
    async (deck) => [
      deck,
      await reorderSlidesInPptx(
        deck,
        (await listPptxSlidesInPresentationOrder(deck)).map((s) => s.slidePath).reverse(),
      ),
    ],
  ],
  ['merge into it', async (deck) => [deck, await mergeMiniPresentation(deck, textDeck(2), [1])]],
  ['merge it into a deck', async (deck) => [textDeck(3), await mergeMiniPresentation(textDeck(3), deck, [2, 3])]],
];

describe.each(['libreoffice', 'pptxgenjs'] as const)('%s package', (name) => {
  it('is listed and summarised', async () => {
    const entries = await parsePptxSlidesDetailed(fixture(name));
    const expected = {
      libreoffice: [
        ['Sunday service', 'solid', 0],
        ['聖經', 'none', 1],
      ],
      pptxgenjs: [
        ['Welcome', 'solid', 0],
        ['Picture with a link', 'none', 1],
        ['第三頁 Third', 'none', 0],
      ],
    }[name];
    expect(entries.map((e) => [e.title, e.backgroundKind, e.imageMediaPaths.length])).toEqual(expected);
  });

  // The npm writer lists overrides for masters it never writes; only problems we add count.
  it.each(operations)('keeps its own consistency through %s', async (_, operation) => {
    const [base, output] = await operation(fixture(name));
    const before = await problems(base);
    expect((await problems(output)).filter((p) => !before.includes(p))).toEqual([]);
  });
});

describe('third-party runs', () => {
  it('merges "Hello world" split across two runs into "Hello brave world"', async () => {
    const deck = fixture('pptxgenjs');
    const original = await parsePptxSlidesDetailed(deck);
    const file = await applySlideEditsToPptx(deck, original, [
      { ...original[0], shapeTextOverrides: { 1: 'Hello brave world' } },
      ...original.slice(1),
    ]);
    const xml = (await open(file)).text('ppt/slides/slide1.xml')!;
    expect(xml).toMatch(
      /<a:rPr lang="en-US" sz="2400" b="1" dirty="0">.*?<\/a:rPr><a:t xml:space="preserve">Hello brave <\/a:t><\/a:r><a:r><a:rPr lang="en-US" sz="2400" i="1" dirty="0">.*?<\/a:rPr><a:t>world<\/a:t>/,
    );
  });

  it('a copy drops the shared notes slide; deleting a slide removes its own notes', async () => {
    const deck = fixture('pptxgenjs');
    const original = await parsePptxSlidesDetailed(deck);
    const file = await applySlideEditsToPptx(deck, original, [
      original[0],
      createSlidePlaceholder(original[0]),
      original[2],
    ]);
    const pkg = await open(file);
    expect(pkg.text('ppt/slides/_rels/slide4.xml.rels')).not.toContain('notesSlide');
    expect(pkg.has('ppt/notesSlides/notesSlide2.xml')).toBe(false);
    expect(pkg.has('ppt/notesSlides/notesSlide1.xml')).toBe(true);
    expect(await deckTexts(file)).toEqual([
      'Welcome | Hello | world',
      'Welcome（副本） | Hello | world',
      '第三頁 Third',
    ]);
  });

  it('merges a package from one writer into a package from another', async () => {
    const bytes = await mergeMiniPresentation(fixture('libreoffice'), fixture('pptxgenjs'), [2]);
    expect((await deckTexts(bytes)).map((t) => t.split(' | ')[0])).toEqual([
      'Sunday service',
      'Welcome',
      'Picture with a link',
      '第三頁 Third',
    ]);
    const pkg = await open(bytes);
    // The foreign layout arrived with its own master and theme.
    expect(pkg.text('ppt/slides/_rels/slide2.xml.rels')).toMatch(/slideLayout\d+\.xml/);
    expect(await problems(bytes)).toEqual([]);
  });
});
