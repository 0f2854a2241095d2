// The measured workload, run unchanged in Node and in the browser: a generated 40-slide deck of
// about 10 MB, opened once, listed, edited (10 duplicates, 5 deletes, a reorder) and written once,
// against the floor of merely unzipping and re-zipping it stored with fflate.
import { unzipSync, zipSync } from 'fflate';
import { handmadePackage, pictureShape, slideXml, textBox } from '../../ui/presentation/fixtures/handmade';
import { deleteSlides, duplicateSlide, listSlides, OpenPackage, reorderSlides } from '../../ui/presentation/index';

const SLIDES = 40;
const PICTURE_BYTES = 250_000;

/** Incompressible picture bytes, so the deck weighs what real photos would. */
function noise(size: number, seed: number): Uint8Array {
  const out = new Uint8Array(size);
  let x = seed || 1;
  for (let i = 0; i < size; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = x & 0xff;
  }
  return out;
}

export function makeDeck(): Uint8Array {
  const slides = Array.from({ length: SLIDES }, (_, i) => ({
    xml: slideXml(
      textBox(2, [[`Slide ${i + 1}`], ['Hello ', 'world'], ['Third line of text']]) + pictureShape(3, 'rId2', 'rId3'),
    ),
    rels: [
      ['rId2', 'image', `../media/image${i + 1}.png`],
      ['rId3', 'hyperlink', 'https://example.org/', true],
    ] as const,
  }));
  const media = Object.fromEntries(slides.map((_, i) => [`image${i + 1}.png`, noise(PICTURE_BYTES, i + 7)]));
  return handmadePackage(slides, media).bytes;
}

export function editOnce(bytes: Uint8Array): number {
  const pkg = OpenPackage.fromBytes(bytes);
  const slides = listSlides(pkg).map((s) => s.slidePath);
  for (let i = 0; i < 10; i++) duplicateSlide(pkg, slides[i * 3], { insertAfterPath: slides[i * 3] });
  deleteSlides(pkg, [slides[1], slides[5], slides[9], slides[20], slides[39]]);
  reorderSlides(
    pkg,
    listSlides(pkg)
      .map((s) => s.slidePath)
      .reverse(),
  );
  return pkg.toBytes().length;
}

export function floorOnce(bytes: Uint8Array): number {
  const files = unzipSync(bytes);
  return zipSync(files, { level: 0 }).length;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export interface Figures {
  readonly deckBytes: number;
  readonly editMs: number;
  readonly floorMs: number;
  readonly editMinMs: number;
  readonly floorMinMs: number;
}

export function measure(runs = 5): Figures {
  const deck = makeDeck();
  const time = (work: (b: Uint8Array) => number) => {
    work(deck); // warm-up
    return Array.from({ length: runs }, () => {
      const start = performance.now();
      work(deck);
      return performance.now() - start;
    });
  };
  const edit = time(editOnce);
  const floor = time(floorOnce);
  return {
    deckBytes: deck.length,
    editMs: median(edit),
    floorMs: median(floor),
    editMinMs: Math.min(...edit),
    floorMinMs: Math.min(...floor),
  };
}
