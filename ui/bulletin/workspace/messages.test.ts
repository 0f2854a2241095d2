import { describe, expect, it } from 'vitest';
import { parseSectionSaved, parseSectionSaveRequest } from './messages';

describe('section saved notices', () => {
  const good = { type: 'pelorin:section-pptx-saved', bulletinId: 'b', sectionId: 'offering', sectionPptxOverrides: {} };
  it.each([
    [good, { bulletinId: 'b', sectionId: 'offering', sectionPptxOverrides: {} }],
    [
      { ...good, updatedAt: 't' },
      { bulletinId: 'b', sectionId: 'offering', sectionPptxOverrides: {}, updatedAt: 't' },
    ],
    [{ ...good, type: 'pelorin:section-pptx-save' }, null],
    [{ ...good, sectionPptxOverrides: ['x'] }, null],
    [{ ...good, bulletinId: 5 }, null],
    ['pelorin:section-pptx-saved', null],
  ])('%j', (data, want) => expect(parseSectionSaved(data)).toEqual(want));
});

describe('section save requests', () => {
  const good = { type: 'pelorin:section-pptx-save', bulletinId: 'b', sectionId: 'message', fileName: 'm.pptx' };
  const buffer = new Uint8Array([1, 2]);
  it.each([
    [
      { ...good, buffer },
      { bulletinId: 'b', sectionId: 'message', fileName: 'm.pptx', buffer },
    ],
    [
      { ...good, buffer: buffer.buffer },
      { bulletinId: 'b', sectionId: 'message', fileName: 'm.pptx', buffer: buffer.buffer },
    ],
    [{ ...good, buffer: 'bytes' }, null],
    [{ ...good, fileName: undefined, buffer }, null],
    [{ ...good, type: 'pelorin:section-pptx-saved', buffer }, null],
  ])('%j', (data, want) => expect(parseSectionSaveRequest(data)).toEqual(want));
});
