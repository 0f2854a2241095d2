// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, expect, it, vi } from 'vitest';
import { setLanguage } from '../i18n';
import type { SlideEntry } from '../presentation';
import { SlideThumbnail } from './SlideThumbnail';

beforeAll(() => {
  setLanguage('en');
  // The stand-in package cannot be opened; the view logs that and shows its empty state.
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(cleanup);

const entry = (fields: Partial<SlideEntry>): SlideEntry => ({
  index: 1,
  slideInFile: 1,
  slidePath: 'ppt/slides/slide1.xml',
  sourceFile: 'deck.pptx',
  title: 'Title',
  snippet: '',
  textLines: [],
  imageUrls: [],
  imageMediaPaths: [],
  backgroundKind: 'none',
  editable: true,
  ...fields,
});

it.each([
  ['a stored slide is drawn by the view', entry({}), true, '.slide-frame'],
  [
    'a new slide shows its replacement picture first',
    entry({
      isNew: true,
      imageUrls: ['blob:old'],
      imageMediaPaths: ['ppt/media/a.png'],
      imagePreviewUrls: { 'ppt/media/a.png': 'blob:new' },
    }),
    true,
    'img[src="blob:new"]',
  ],
  [
    'a pending slide without pictures shows its number',
    entry({ pending: true }),
    true,
    '.slide-thumbnail-fallback span',
  ],
  [
    'without the package a stored slide shows its picture',
    entry({ imageUrls: ['blob:pic'], imageMediaPaths: ['ppt/media/a.png'] }),
    false,
    'img[src="blob:pic"]',
  ],
])('%s', (_, slide, withPackage, selector) => {
  const { container } = render(
    <SlideThumbnail entry={slide} pptx={withPackage ? new Uint8Array() : null} position={7} />,
  );
  expect(container.querySelector(selector)).not.toBeNull();
  expect(container.querySelector('.slide-thumbnail-number')?.textContent).toBe('7');
  expect(container.querySelector('button')?.getAttribute('aria-label')).toBe('Slide 7');
});
