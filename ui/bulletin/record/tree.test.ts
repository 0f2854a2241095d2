import { ACTIVITY_MEMBERS, HOLIDAY_MEMBERS, MEETING_MEMBERS, SPECIAL_REPORT_MEMBERS } from './catalogue';
import { describe, expect, it } from 'vitest';
import { effectiveFamilyOrder, baseFamilyOrder } from './family';
import type { AnnouncementItem, CustomSection } from './fields';
import { flatSectionTree } from './tree';

const HOLIDAY = ['holiday_celebrations', ...HOLIDAY_MEMBERS];
const ACTIVITY = ['activities', ...ACTIVITY_MEMBERS];
const SPECIAL = ['special_reports', ...SPECIAL_REPORT_MEMBERS];
const MEETINGS = MEETING_MEMBERS;

describe('effective family order', () => {
  const anns = ['announcement:a', 'announcement:b'];
  const base = [
    'offering',
    'birthday',
    ...anns,
    ...MEETINGS,
    ...HOLIDAY,
    ...ACTIVITY,
    ...SPECIAL,
    'verse_of_week',
    'department_reports',
  ];

  it('is the base order without a usable saved order', () => {
    expect(baseFamilyOrder(anns)).toEqual(base);
    expect(effectiveFamilyOrder([], anns)).toEqual(base);
    expect(effectiveFamilyOrder(['stale', 'family_time', 3], anns)).toEqual(base);
  });

  it('places missing ids right after their nearest placed predecessor', () => {
    expect(effectiveFamilyOrder(['verse_of_week', 'offering'], anns)).toEqual([
      'verse_of_week',
      'department_reports',
      'offering',
      'birthday',
      ...anns,
      ...MEETINGS,
      ...HOLIDAY,
      ...ACTIVITY,
      ...SPECIAL,
    ]);
  });

  it.each([
    // A new announcement follows the one before it in record order…
    [
      ['offering', 'birthday', 'announcement:a', 'verse_of_week'],
      ['announcement:a', 'announcement:new'],
      'announcement:a',
    ],
    // …and the first announcement follows the birthdays.
    [['verse_of_week', 'birthday', 'offering'], ['announcement:new'], 'birthday'],
  ])('a new announcement in %j lands after its neighbour', (saved, ids, neighbour) => {
    const order = effectiveFamilyOrder(saved, ids);
    expect(order.indexOf('announcement:new')).toBe(order.indexOf(neighbour) + 1);
  });

  it('with nothing placed before it, an id goes before its nearest placed successor', () => {
    expect(effectiveFamilyOrder(['birthday'], []).slice(0, 2)).toEqual(['offering', 'birthday']);
  });

  it('expands a saved group entry into its members', () => {
    const order = effectiveFamilyOrder(['announcements_group', 'offering'], anns);
    expect(order.slice(0, 7)).toEqual([...anns, ...MEETINGS]);
    expect(order.indexOf('birthday')).toBe(order.indexOf('offering') + 1);
  });
});

const ann = (id: string, title: string, category = 'general'): AnnouncementItem => ({
  id,
  sortOrder: 0,
  category,
  title,
  body: '',
});
const custom = (id: string, afterSectionId: string, title = id): CustomSection => ({ id, afterSectionId, title });

function ids(record: {
  announcements?: AnnouncementItem[];
  customSlides?: CustomSection[];
  familySectionOrder?: string[];
}) {
  return flatSectionTree({ announcements: [], customSlides: [], familySectionOrder: [], ...record }).map((e) => e.id);
}

describe('section tree of a record', () => {
  it('flattens the family time and lists announcements before the meetings', () => {
    const flat = flatSectionTree({
      announcements: [ann('a', '  主日愛宴 '), ann('t', 'x', 'theme:christmas'), ann('b', '')],
      customSlides: [],
      familySectionOrder: [],
    });
    const family = flat.filter((e) => e.depth === 1).map((e) => e.id);
    expect(family).toEqual([
      'offering',
      'birthday',
      'announcement:a',
      'announcement:b',
      ...MEETINGS,
      'holiday_celebrations',
      'activities',
      'special_reports',
      'theme:thanks',
      'theme:special-offering',
      'theme:celebration',
      'verse_of_week',
      'department_reports',
      'doxology',
      'benediction',
    ]);
    expect(flat.find((e) => e.id === 'announcement:a')).toMatchObject({
      label: '主日愛宴',
      editableStepId: 'announcement_item',
    });
    expect(flat.find((e) => e.id === 'announcement:b')).toMatchObject({ label: null, ordinal: 2 });
    expect(flat.find((e) => e.id === 'family_time')).toMatchObject({ depth: 0, hasChildren: true });
    expect(flat.find((e) => e.id === 'doxology_benediction')).toMatchObject({ groupOnly: true, hasChildren: true });
    expect(flat.some((e) => e.id === 'announcements_group')).toBe(false);
  });

  it('follows the saved family order', () => {
    const family = flatSectionTree({
      announcements: [],
      customSlides: [],
      familySectionOrder: ['verse_of_week', 'offering'],
    })
      .filter((e) => e.depth === 1)
      .map((e) => e.id);
    expect(family.slice(0, 4)).toEqual(['verse_of_week', 'department_reports', 'offering', 'birthday']);
  });

  it.each([
    ['after a top-level section', [custom('c1', 'welcome')], ['welcome', 'custom:c1', 'youth_prayer']],
    [
      'after a group keeps the top level',
      [custom('c1', 'family_time')],
      ['department_reports', 'custom:c1', 'doxology_benediction'],
    ],
    ['before the announcements', [custom('c1', 'announcements_group')], ['birthday', 'custom:c1', 'announcement:a']],
    ['after a family member', [custom('c1', 'rotation')], ['rotation', 'custom:c1', 'future_testimony']],
    [
      'chained and same-anchor sections keep array order',
      [custom('c1', 'cover'), custom('c3', 'custom:c2'), custom('c2', 'custom:c1'), custom('c4', 'cover')],
      ['cover', 'custom:c1', 'custom:c2', 'custom:c3', 'custom:c4', 'pre_service'],
    ],
  ])('custom section %s', (_, customSlides, run) => {
    const list = ids({ announcements: [ann('a', 'A')], customSlides });
    const at = list.indexOf(run[0]);
    expect(list.slice(at, at + run.length)).toEqual(run);
  });

  it('leaves out a custom section whose anchor is gone, or that anchors on itself', () => {
    const list = ids({ customSlides: [custom('c1', 'announcement:removed'), custom('c2', 'custom:c2')] });
    expect(list.filter((id) => id.startsWith('custom:'))).toEqual([]);
  });
});
