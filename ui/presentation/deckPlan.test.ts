import { describe, expect, it } from 'vitest';
import {
  buildDeckPlan,
  familySectionSet,
  firstSlideOfSection,
  firstWorshipSlide,
  hiddenSlidePositions,
  orderFamilyTime,
  sectionOfPosition,
  slidesOfSection,
  worshipSlides,
} from './deckPlan';
import { handmadePackage, slideXml, textBox } from './fixtures/handmade';
import { deckTexts, open } from './testing';

/** A deck of template slide numbers in the given order; `n:marker` puts a section marker on it. */
function deck(order: readonly (number | string)[]) {
  return handmadePackage(
    order.map((item) => {
      const [n, marker] = String(item).split('=');
      return { number: Number(n), xml: slideXml(textBox(2, [[`S${n}`]]), { marker }) };
    }),
  );
}

describe('deck plan', () => {
  it('assigns template numbers, skips unused slides, and gives copies the section they follow', async () => {
    // 3 kept by mistake, 41 a copy after the announcement slides, 12 a communion slide.
    const plan = await buildDeckPlan(deck([1, 3, 8, 25, 26, 41, 12, 39, 37]), ['a', 'b', 'c']);
    expect(plan.slides.map((s) => [s.index, s.slideInFile, s.sectionId])).toEqual([
      [1, 1, 'cover'],
      [3, 8, 'worship'],
      [4, 25, 'announcement:a'],
      [5, 26, 'announcement:b'],
      [6, 41, 'announcement:c'],
      [7, 12, 'communion'],
      [8, 39, 'communion'],
      [9, 37, 'doxology'],
    ]);
    expect(plan.totalSlides).toBe(8);
    expect(plan.sections.map((s) => s.id)).toEqual([
      'cover',
      'worship',
      'announcement:a',
      'announcement:b',
      'announcement:c',
      'communion',
      'doxology',
    ]);
    expect(plan.wizardSteps.find((s) => s.stepId === 'worship')!.slides).toEqual([3]);
    expect(plan.wizardSteps.find((s) => s.stepId === 'announcement_item')!.slides).toEqual([]);
  });

  it('keeps surplus pool slides in the pool and prefers markers over numbers', async () => {
    const plan = await buildDeckPlan(deck([25, 26, '40=custom:x', 41, 36]), ['only']);
    expect(plan.slides.map((s) => s.sectionId)).toEqual([
      'announcement:only',
      '_announcement_pool',
      'custom:x',
      'custom:x',
      'department_reports',
    ]);
  });

  it('answers the position questions', async () => {
    const plan = await buildDeckPlan(deck([1, 8, 18, 19, 24, 35, 36, 37]));
    expect(firstWorshipSlide(plan)).toBe(2);
    expect(worshipSlides(plan)).toEqual([2]);
    expect(slidesOfSection('offering', plan)).toEqual([4]);
    expect(firstSlideOfSection('birthday', plan)).toBe(5);
    expect(firstSlideOfSection('nothing', plan)).toBeUndefined();
    expect(slidesOfSection(undefined, plan)).toEqual([]);
    expect(hiddenSlidePositions(plan, ['birthday', 'doxology'])).toEqual([5, 8]);
    expect(hiddenSlidePositions(plan, [])).toEqual([]);
    expect([...familySectionSet(plan)]).toEqual(['family_time', 'offering', 'birthday', 'verse_of_week']);
  });

  it('takes the nearest earlier known section for an unknown slide', async () => {
    // A part name without a number is known to no section.
    const unnumbered = async (order: number[]) => {
      const pkg = await open(deck(order));
      pkg.setBytes('ppt/slides/intro.xml', pkg.bytes('ppt/slides/slide38.xml')!);
      pkg.remove('ppt/slides/slide38.xml');
      pkg.setText(
        'ppt/_rels/presentation.xml.rels',
        pkg.text('ppt/_rels/presentation.xml.rels')!.replace('slides/slide38.xml', 'slides/intro.xml'),
      );
      return buildDeckPlan(pkg.toFile());
    };
    const plan = await unnumbered([19, 38, 24]);
    expect(plan.slides.map((s) => s.sectionId)).toEqual(['offering', 'unknown', 'birthday']);
    expect(sectionOfPosition(2, plan)).toBe('offering');
    expect(sectionOfPosition(0, plan)).toBeUndefined();
    expect(sectionOfPosition(9, plan)).toBeUndefined();
    expect(sectionOfPosition(1, await unnumbered([38, 19]))).toBeUndefined();
  });

  it('family set is empty when the verse comes before the family time', async () => {
    expect(familySectionSet(await buildDeckPlan(deck([35, 18, 19])))).toEqual(new Set());
    expect(familySectionSet(undefined)).toEqual(new Set());
  });
});

describe('family-time order', () => {
  const familyOrder = ['birthday', 'offering', 'announcement:a', 'weekly_meetings', 'theme:christmas', 'verse_of_week'];

  it('moves whole sections and keeps a custom slide behind the section before it', async () => {
    const input = deck([17, 18, 19, 20, '40=custom:c1', 24, 25, 28, 35, 37, 38]);
    const out = await orderFamilyTime(input, { announcementIdsWithSlides: ['a'], familyOrder });
    expect(await deckTexts(out)).toEqual(['S17', 'S18', 'S24', 'S19', 'S20', 'S40', 'S25', 'S28', 'S35', 'S37', 'S38']);
  });

  it('groups a theme announcement under its theme section and leads with custom slides before any section', async () => {
    const input = deck([18, '40=custom:lead', 25, 19, 24, 37]);
    const out = await orderFamilyTime(input, {
      announcementIdsWithSlides: ['x'],
      familyOrder,
      announcementCategories: new Map([['x', 'theme:christmas']]),
      themeCategorySection: (c) => (c === 'theme:christmas' ? 'theme:christmas' : null),
    });
    expect(await deckTexts(out)).toEqual(['S18', 'S40', 'S24', 'S19', 'S25', 'S37']);
  });

  it.each([
    ['without a family_time slide', [19, 24, 37]],
    ['already in order', [18, 24, 19, 37]],
    ['with an unused template slide kept', [18, 19, 3, 24]],
  ])('returns the input %s', async (_, order) => {
    const input = deck(order);
    expect(await orderFamilyTime(input, { announcementIdsWithSlides: [], familyOrder })).toBe(input);
  });
});
