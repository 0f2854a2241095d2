// Random sequences of structural operations keep every package consistent and in the order a
// simple model of the deck predicts.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { checkPackage } from './checkPackage';
import { handmadePackage, LAYOUT_XML, pictureShape, PNG_1PX, slideXml, textBox, textDeck } from './fixtures/handmade';
import { mergeMiniPresentation } from './merge';
import { OpenPackage, pptxFile, type PptxFile } from './package';
import { deleteSlidesFromPptx, duplicateSlideInPptx, listSlides, reorderSlidesInPptx } from './slides';
import { extractTexts } from './slideXml';

type Op =
  | { kind: 'duplicate'; from: number; after: number | null | undefined }
  | { kind: 'delete'; picks: number[] }
  | { kind: 'reorder'; keys: number[] }
  | { kind: 'merge'; size: number; picks: number[]; appendAfter: boolean; foreignLayout: boolean };

const op: fc.Arbitrary<Op> = fc.oneof(
  fc.record({
    kind: fc.constant('duplicate' as const),
    from: fc.nat(),
    after: fc.oneof(fc.nat(), fc.constant(null), fc.constant(undefined)),
  }),
  fc.record({ kind: fc.constant('delete' as const), picks: fc.array(fc.nat(), { maxLength: 3 }) }),
  fc.record({ kind: fc.constant('reorder' as const), keys: fc.array(fc.nat(), { minLength: 12, maxLength: 12 }) }),
  fc.record({
    kind: fc.constant('merge' as const),
    size: fc.integer({ min: 0, max: 3 }),
    picks: fc.array(fc.nat(), { minLength: 1, maxLength: 3 }),
    appendAfter: fc.boolean(),
    foreignLayout: fc.boolean(),
  }),
);

let miniCounter = 0;
function miniDeck(size: number, foreignLayout: boolean): { file: PptxFile; labels: string[] } {
  const labels = Array.from({ length: size }, () => `Mini ${++miniCounter}`);
  const file = handmadePackage(
    labels.map((label) => ({
      xml: slideXml(textBox(2, [[label]]) + pictureShape(3, 'rId2')),
      rels: [['rId2', 'image', '../media/image1.png']] as const,
    })),
    { 'image1.png': PNG_1PX },
    foreignLayout ? { layoutXml: LAYOUT_XML.replace('name="Blank"', 'name="Foreign"') } : {},
  );
  return { file, labels };
}

function shown(pkg: OpenPackage): { path: string; label: string }[] {
  return listSlides(pkg).map((s) => ({ path: s.slidePath, label: extractTexts(pkg.text(s.slidePath)!)[0] }));
}

/** Applies one operation and returns the deck the model expects afterwards. */
async function step(file: PptxFile, o: Op): Promise<{ file: PptxFile; expected: string[] }> {
  const slides = shown(OpenPackage.fromBytes(file.bytes));
  const labels = slides.map((s) => s.label);
  const at = (n: number) => slides[n % slides.length];
  switch (o.kind) {
    case 'duplicate': {
      if (!slides.length) return { file, expected: labels };
      const source = at(o.from);
      const after = o.after === null || o.after === undefined ? o.after : at(o.after).path;
      const result = await duplicateSlideInPptx(file, source.path, { insertAfterPath: after });
      const position =
        after === null ? 0 : after === undefined ? labels.length : slides.findIndex((s) => s.path === after) + 1;
      labels.splice(position, 0, source.label);
      return { file: result.file, expected: labels };
    }
    case 'delete': {
      if (!slides.length) return { file, expected: labels };
      const gone = new Set(o.picks.map((n) => at(n).path));
      const result = await deleteSlidesFromPptx(file, [...gone]);
      return {
        file: pptxFile((result as PptxFile).bytes),
        expected: slides.filter((s) => !gone.has(s.path)).map((s) => s.label),
      };
    }
    case 'reorder': {
      const order = slides
        .map((s, i) => ({ s, key: o.keys[i % o.keys.length] * 100 + i }))
        .sort((a, b) => a.key - b.key);
      const result = await reorderSlidesInPptx(
        file,
        order.map((x) => x.s.path),
      );
      return { file: result, expected: order.map((x) => x.s.label) };
    }
    case 'merge': {
      if (!slides.length) return { file, expected: labels };
      const mini = miniDeck(o.size, o.foreignLayout);
      const numbers = o.picks.map((n) => Number(/(\d+)\.xml$/.exec(at(n).path)![1]));
      const bytes = await mergeMiniPresentation(file, mini.file, numbers, { appendAfter: o.appendAfter });
      const group = [...new Set(numbers.map((n) => `ppt/slides/slide${n}.xml`))];
      const model = slides.map((s) => ({ ...s }));
      if (mini.labels.length) {
        let anchor = model.findIndex((s) => s.path === group[group.length - 1]);
        if (o.appendAfter) {
          for (const label of mini.labels) model.splice(++anchor, 0, { path: '', label });
        } else {
          mini.labels.forEach((label, i) => {
            if (i < group.length) {
              const target = model.findIndex((s) => s.path === group[i]);
              model[target].label = label;
              anchor = target;
            } else model.splice(++anchor, 0, { path: '', label });
          });
          const removed = new Set(group.slice(mini.labels.length));
          return { file: pptxFile(bytes), expected: model.filter((s) => !removed.has(s.path)).map((s) => s.label) };
        }
      }
      return { file: pptxFile(bytes), expected: model.map((s) => s.label) };
    }
  }
}

describe('random structural edits', () => {
  it('keep the package consistent and the slides where the model puts them', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(op, { minLength: 1, maxLength: 8 }), async (ops) => {
        let file = textDeck(4, undefined, [
          ['Opening', 1],
          ['Middle', 2],
          ['End', 1],
        ]);
        for (const o of ops) {
          const next = await step(file, o);
          file = next.file;
          const pkg = OpenPackage.fromBytes(file.bytes);
          expect(checkPackage(pkg)).toEqual([]);
          expect(shown(pkg).map((s) => s.label)).toEqual(next.expected);
        }
      }),
      { numRuns: 60 },
    );
  }, 120_000);
});
