import { describe, expect, it } from 'vitest';
import { isThemeCategory, themeCategorySection } from './options';
import { listedAnnouncements } from './index';

describe('theme categories', () => {
  // The service keeps every `theme:` item a list leaves out; the interface must not list one as
  // an ordinary announcement, or its removal would never stick.
  it.each([
    ['theme:christmas', true, 'theme:christmas'],
    ['theme:new_year', true, 'theme:new-year'],
    ['theme:custom_lantern1', true, 'theme:custom_lantern1'],
    ['theme:someday_option', true, null],
    [' theme:outing ', true, 'theme:outing'],
    ['general', false, null],
    ['themes', false, null],
    ['', false, null],
  ])('%j: a special item %s, of section %s', (category, special, section) => {
    expect(isThemeCategory(category)).toBe(special);
    expect(themeCategorySection(category)).toBe(section);
  });

  it('leaves an item of a custom option out of the listed announcements', () => {
    const items = [
      { id: 'a', sortOrder: 0, category: 'general', title: 'Picnic', body: '' },
      { id: 'b', sortOrder: 1, category: 'theme:custom_lantern1', title: 'Lanterns', body: '' },
    ];
    expect(listedAnnouncements(items).map((a) => a.id)).toEqual(['a']);
  });
});
