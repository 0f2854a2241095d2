import { strToU8, zipSync } from 'fflate';
import { afterAll, describe, expect, it } from 'vitest';
import { setImageHandles } from '../presentation';
import { dropSlideModels, loadSlideModel, peekSlideModel, retainSlideModel } from './cache';
import { NS, PNG_1PX, sld } from './testing';

const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const pic =
  '<p:pic><p:nvPicPr><p:cNvPr id="4" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/></p:blipFill>' +
  '<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm></p:spPr></p:pic>';

function deck(): Uint8Array {
  const files: Record<string, Uint8Array> = {
    'ppt/presentation.xml': strToU8(`<p:presentation ${NS}/>`),
    'ppt/media/image1.png': PNG_1PX,
  };
  for (const n of [1, 2, 3]) {
    files[`ppt/slides/slide${n}.xml`] = strToU8(sld(pic));
    files[`ppt/slides/_rels/slide${n}.xml.rels`] = strToU8(
      `<Relationships xmlns="x"><Relationship Id="rId2" Type="${REL}/image" Target="../media/image1.png"/></Relationships>`,
    );
  }
  return zipSync(files, { level: 0 });
}

const live = new Set<string>();
let next = 0;
const previous = setImageHandles({
  create: () => {
    const url = `blob:cache/${++next}`;
    live.add(url);
    return url;
  },
  revoke: (url) => live.delete(url),
});
afterAll(() => setImageHandles(previous));

const path = (n: number) => `ppt/slides/slide${n}.xml`;

describe('slide model cache', () => {
  it('reads every slide once per package, synchronously once the package is open', async () => {
    const source = deck();
    expect(peekSlideModel(source, path(1))).toBeUndefined();
    const first = await loadSlideModel(source, path(1));
    expect(await loadSlideModel(source, path(1))).toBe(first);
    // The next slide needs no waiting any more.
    const second = peekSlideModel(source, path(2));
    expect(second?.layers).toHaveLength(1);
    expect(peekSlideModel(source, path(2))).toBe(second);
    // Another package object is another key, even with the same bytes.
    expect(peekSlideModel(source.slice(), path(1))).toBeUndefined();
    dropSlideModels(source);
  });

  it('keys edited XML apart from the stored slide', async () => {
    const source = deck();
    const stored = await loadSlideModel(source, path(1));
    const edited = peekSlideModel(source, path(1), sld(''));
    expect(edited?.layers).toEqual([]);
    expect(peekSlideModel(source, path(1))).toBe(stored);
    dropSlideModels(source);
  });

  it('releases the pictures of dropped models, except those a view still shows', async () => {
    const source = deck();
    await loadSlideModel(source, path(1));
    const shown = peekSlideModel(source, path(2))!;
    const stop = retainSlideModel(source, path(2));
    const before = live.size;
    dropSlideModels(source);
    expect(live.size).toBe(before - 1);
    expect(live.has((shown.layers[0] as { url: string }).url)).toBe(true);
    stop();
    dropSlideModels(source);
    expect(live.has((shown.layers[0] as { url: string }).url)).toBe(false);
  });

  it('gives an empty model for a package that cannot be opened, and tries again next time', async () => {
    const broken = new Uint8Array([1, 2, 3]);
    const errors = console.error;
    console.error = () => undefined;
    try {
      expect((await loadSlideModel(broken, path(1))).layers).toEqual([]);
      expect(peekSlideModel(broken, path(1))).toBeUndefined();
    } finally {
      console.error = errors;
    }
  });
});
