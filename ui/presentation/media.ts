// The browser facilities the engine needs (displayable image handles, decoding and drawing for
// crops) behind one small seam, so that everything else runs in Node and in tests.
import { PptxError } from './errors';

export interface ImageHandles {
  create(bytes: Uint8Array, type: string): string;
  revoke(url: string): void;
}

const objectUrls: ImageHandles = {
  create(bytes, type) {
    if (typeof URL === 'undefined' || typeof URL.createObjectURL !== 'function') return '';
    return URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
  },
  revoke(url) {
    if (url.startsWith('blob:') && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(url);
  },
};

let handles: ImageHandles = objectUrls;

export function imageHandles(): ImageHandles {
  return handles;
}

/** Replaces the handle factory (tests); returns the previous one. */
export function setImageHandles(next: ImageHandles): ImageHandles {
  const previous = handles;
  handles = next;
  return previous;
}

const PICTURE_TYPES: Record<string, string> = {
  png: 'image/png',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  svg: 'image/svg+xml',
};
const PICTURE_EXTENSIONS = /\.(jpe?g|png|gif|webp|bmp|svg)$/i;

export function isPicturePart(name: string, contentType?: string): boolean {
  return (contentType?.startsWith('image/') ?? false) || PICTURE_EXTENSIONS.test(name);
}

/** Picture MIME type by extension; anything unknown is treated as JPEG. */
export function pictureType(name: string): string {
  const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return PICTURE_TYPES[ext] ?? 'image/jpeg';
}

/** File extension for image bytes of a MIME type. */
export function extensionForType(type: string | undefined): string {
  const t = (type ?? '').toLowerCase();
  if (t.includes('jpeg') || t.includes('jpg')) return 'jpg';
  if (t.includes('png')) return 'png';
  if (t.includes('gif')) return 'gif';
  if (t.includes('webp')) return 'webp';
  return 'png';
}

export interface CropRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Crops an image with the browser's canvas; source pixels in, image bytes of the same type out. */
export async function cropImageBlob(image: Blob, rect: CropRect): Promise<Blob> {
  const width = Math.max(1, Math.round(rect.width));
  const height = Math.max(1, Math.round(rect.height));
  const type = image.type || 'image/png';
  if (typeof createImageBitmap !== 'function') throw new PptxError('canvas_unavailable');
  let canvas: OffscreenCanvas | HTMLCanvasElement | undefined;
  if (typeof OffscreenCanvas !== 'undefined') canvas = new OffscreenCanvas(width, height);
  else if (typeof document !== 'undefined') {
    canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas?.getContext('2d') as
    CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null | undefined;
  if (!canvas || !context) throw new PptxError('canvas_unavailable');
  const bitmap = await createImageBitmap(image);
  try {
    context.drawImage(bitmap, rect.x, rect.y, rect.width, rect.height, 0, 0, width, height);
  } finally {
    bitmap.close();
  }
  let result: Blob | null = null;
  try {
    result =
      'convertToBlob' in canvas
        ? await canvas.convertToBlob({ type })
        : await new Promise<Blob | null>((resolve) => (canvas as HTMLCanvasElement).toBlob(resolve, type));
  } catch {
    result = null;
  }
  if (!result || result.size === 0) throw new PptxError('crop_failed');
  return result;
}
