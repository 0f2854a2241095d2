import { describe, expect, it } from 'vitest';
import { parseSectionSaved } from './messages';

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
