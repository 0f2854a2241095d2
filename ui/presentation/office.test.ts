// Every kind of package this engine writes, checked by `unzip -t` and by a headless office
// suite converting it to PDF with one page per slide. One office start-up covers the whole set.
import { describe, expect, it } from 'vitest';
import { applyBackgroundEditsToPptx, applySlideEditsToPptx, insertPictureIntoSlide } from './edits';
import { createSlidePlaceholder, parsePptxSlidesDetailed } from './entries';
import { handmadePackage, PNG_1PX, slideXml, textBox, textDeck } from './fixtures/handmade';
import { fixture } from './fixtures/load';
import { officeCheck } from './fixtures/officeCheck';
import { applyMiniPresentations, extractSlidesByIndex, mergeMiniPresentation } from './merge';
import { sourceBytes, type PptxSource } from './package';
import { deleteSlidesFromPptx, duplicateSlideInPptx, reorderSlidesInPptx } from './slides';
import { open } from './testing';

const png = () => new Blob([PNG_1PX], { type: 'image/png' });

async function savePathOnThirdPartyDeck(): Promise<PptxSource> {
  const deck = fixture('pptxgenjs');
  const original = await parsePptxSlidesDetailed(deck);
  const edited = [
    {
      ...original[0],
      shapeTextOverrides: { 1: 'Hello brave world', 0: { text: 'Welcome\nEveryone', fontSizePt: 30, bold: true } },
    },
    createSlidePlaceholder(original[1]),
    { ...original[1], backgroundKind: 'solid' as const, backgroundColor: 'FFEEDD' },
  ];
  const saved = await applySlideEditsToPptx(deck, original, edited);
  return insertPictureIntoSlide(saved, 'ppt/slides/slide1.xml', png());
}

async function editedLibreOfficeDeck(): Promise<PptxSource> {
  const deck = fixture('libreoffice');
  const [first, second] = await parsePptxSlidesDetailed(deck);
  const withBackground = await applyBackgroundEditsToPptx(deck, [{ ...second, backgroundReplacement: png() }]);
  const { file } = await duplicateSlideInPptx(withBackground, first.slidePath, { blank: true });
  return reorderSlidesInPptx(file, ['ppt/slides/slide2.xml', 'ppt/slides/slide3.xml', 'ppt/slides/slide1.xml']);
}

async function mergedDeck(): Promise<PptxSource> {
  const base = handmadePackage(
    Array.from({ length: 6 }, (_, i) => ({ xml: slideXml(textBox(2, [[`Template ${i + 1}`]])) })),
  );
  const bytes = await applyMiniPresentations(base, [
    { slideInFiles: [2, 3], miniPptx: fixture('pptxgenjs') },
    { slideInFiles: [5], miniPptx: fixture('libreoffice'), appendAfter: true },
    { slideInFiles: [6], miniPptx: textDeck(1) },
  ]);
  return bytes;
}

/** A third-party deck through delete, duplicate, reorder and a merge of the other writer's deck. */
async function thirdPartyDeckThroughEveryOperation(name: 'libreoffice' | 'pptxgenjs'): Promise<PptxSource> {
  const other = name === 'libreoffice' ? 'pptxgenjs' : 'libreoffice';
  const deleted = await deleteSlidesFromPptx(fixture(name), ['ppt/slides/slide1.xml']);
  const { file, newSlidePath } = await duplicateSlideInPptx(deleted, 'ppt/slides/slide2.xml');
  const reordered = await reorderSlidesInPptx(file, [
    newSlidePath,
    ...(name === 'pptxgenjs' ? ['ppt/slides/slide3.xml'] : []),
    'ppt/slides/slide2.xml',
  ]);
  return mergeMiniPresentation(reordered, fixture(other), [2]);
}

describe('written packages open in other programs', () => {
  it('pass unzip -t with stored entries and convert to PDF one page per slide', async () => {
    const cases: [string, () => Promise<PptxSource>][] = [
      ['save-path', savePathOnThirdPartyDeck],
      ['libreoffice-edited', editedLibreOfficeDeck],
      ['merged', mergedDeck],
      ['extracted', () => extractSlidesByIndex(fixture('libreoffice'), [2])],
      ['deleted', () => deleteSlidesFromPptx(fixture('pptxgenjs'), ['ppt/slides/slide1.xml', 'ppt/slides/slide3.xml'])],
      ['libreoffice-every-operation', () => thirdPartyDeckThroughEveryOperation('libreoffice')],
      ['pptxgenjs-every-operation', () => thirdPartyDeckThroughEveryOperation('pptxgenjs')],
    ];
    const packages = [];
    for (const [name, make] of cases) {
      const source = await make();
      const pkg = await open(source);
      const { listSlides } = await import('./slides');
      packages.push({ name, bytes: await sourceBytes(source), slides: listSlides(pkg).length });
    }
    expect(packages.map((p) => p.slides)).toEqual([3, 3, 9, 1, 1, 4, 4]);
    expect(officeCheck(packages)).toEqual([]);
  }, 300_000);
});
