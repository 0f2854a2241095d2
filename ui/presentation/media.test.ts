import { afterEach, describe, expect, it, vi } from 'vitest';
import { cropImageBlob, extensionForType, pictureType } from './media';

afterEach(() => vi.unstubAllGlobals());

/** A canvas stand-in that records the drawing and returns what `encoded` gives. */
function stubCanvas(encoded: Blob | null) {
  const drawn: unknown[][] = [];
  const sizes: number[][] = [];
  vi.stubGlobal('createImageBitmap', async () => ({ close() {} }));
  vi.stubGlobal(
    'OffscreenCanvas',
    class {
      constructor(width: number, height: number) {
        sizes.push([width, height]);
      }
      getContext() {
        return { drawImage: (...args: unknown[]) => drawn.push(args.slice(1)) };
      }
      async convertToBlob(options: { type: string }) {
        return encoded && new Blob([await encoded.arrayBuffer()], { type: options.type });
      }
    },
  );
  return { drawn, sizes };
}

describe('cropping', () => {
  it('fails canvas_unavailable without a drawing surface', async () => {
    vi.stubGlobal('createImageBitmap', undefined);
    await expect(cropImageBlob(new Blob([]), { x: 0, y: 0, width: 1, height: 1 })).rejects.toThrow(
      'canvas_unavailable',
    );
  });

  it('draws the source rectangle into a canvas of its rounded size and keeps the type', async () => {
    const { drawn, sizes } = stubCanvas(new Blob([new Uint8Array([1])]));
    const out = await cropImageBlob(new Blob([new Uint8Array([9])], { type: 'image/jpeg' }), {
      x: 5,
      y: 6,
      width: 10.4,
      height: 0.2,
    });
    expect(sizes).toEqual([[10, 1]]);
    expect(drawn).toEqual([[5, 6, 10.4, 0.2, 0, 0, 10, 1]]);
    expect(out.type).toBe('image/jpeg');
    const untyped = await cropImageBlob(new Blob([new Uint8Array([9])]), { x: 0, y: 0, width: 2, height: 2 });
    expect(untyped.type).toBe('image/png');
  });

  it('fails crop_failed when the encoder gives nothing', async () => {
    stubCanvas(null);
    await expect(cropImageBlob(new Blob([new Uint8Array([9])]), { x: 0, y: 0, width: 2, height: 2 })).rejects.toThrow(
      'crop_failed',
    );
  });
});

it.each([
  ['ppt/media/a.PNG', 'image/png'],
  ['ppt/media/a.svg', 'image/svg+xml'],
  ['ppt/media/a.tiff', 'image/jpeg'],
])('picture type of %s is %s', (name, type) => expect(pictureType(name)).toBe(type));

it.each([
  ['image/jpeg', 'jpg'],
  ['image/pjpg', 'jpg'],
  ['image/webp', 'webp'],
  ['image/x-icon', 'png'],
  [undefined, 'png'],
])('image bytes of type %s are stored as .%s', (type, ext) => expect(extensionForType(type)).toBe(ext));
