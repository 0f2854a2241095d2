import { describe, expect, it } from 'vitest';
import { addProblem, isModified } from './ThemeOptionManager';

describe('template manager rules', () => {
  it.each([
    ['christmas', 'x', undefined, true],
    ['christmas', undefined, undefined, false],
    ['custom_lantern1', 'lantern-own', 'lantern-own', false],
    ['custom_lantern1', 'edited', 'lantern-own', true],
  ])('%s with entry %s is modified: %s', (key, entry, own, expected) => {
    const templates = new Map(entry ? [[key, entry]] : []);
    expect(isModified(key, templates, own)).toBe(expected);
  });

  it('checks the name before the file', () => {
    const pptx = new File(['x'], 'a.PPTX');
    expect(addProblem('   ', null)).toBe('theme_title_required');
    expect(addProblem('Lanterns', null)).toBe('invalid_pptx');
    expect(addProblem('Lanterns', new File(['x'], 'a.key'))).toBe('invalid_pptx');
    expect(addProblem('Lanterns', pptx)).toBeNull();
  });
});
