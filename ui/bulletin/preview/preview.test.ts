import { describe, expect, it, vi } from 'vitest';
import type { DeckPlan, PptxFile } from '../../presentation';
import { PreviewBuilds, type BuiltDeck } from './builds';
import { orderPreviewSections, type PreviewSection } from './order';
import { isSectionUpdating, shownPreview, stepSlide } from './shown';

/** A plan from section ids in deck order, one slide each unless repeated. */
function planOf(...ids: string[]): DeckPlan {
  const slides = ids.map((sectionId, i) => ({ index: i + 1, slideInFile: i + 1, sectionId }));
  const sections = new Map<string, number[]>();
  for (const s of slides) sections.set(s.sectionId, [...(sections.get(s.sectionId) ?? []), s.index]);
  return {
    totalSlides: slides.length,
    slides,
    sections: [...sections].map(([id, positions]) => ({ id, slides: positions })),
    wizardSteps: [],
  };
}
const tree = (...ids: string[]) => ids.map((id) => ({ id }));
const ids = (sections: readonly PreviewSection[]) => sections.map((s) => s.id);

describe('order of the preview sections', () => {
  it.each([
    {
      name: 'follows the list, not the deck',
      plan: planOf('cover', 'offering', 'worship'),
      list: tree('cover', 'worship', 'offering'),
      want: ['cover', 'worship', 'offering'],
    },
    {
      name: 'announcements without a list entry go before the weekly meetings',
      plan: planOf('cover', 'weekly_meetings', 'announcement:a', 'announcement:b'),
      list: tree('cover', 'weekly_meetings'),
      want: ['cover', 'announcement:a', 'announcement:b', 'weekly_meetings'],
    },
    {
      name: 'announcements listed stay where the list has them',
      plan: planOf('cover', 'announcement:a', 'weekly_meetings', 'announcement:b'),
      list: tree('cover', 'announcement:b', 'weekly_meetings', 'announcement:a'),
      want: ['cover', 'announcement:b', 'weekly_meetings', 'announcement:a'],
    },
    {
      name: 'without weekly meetings the announcements are appended',
      plan: planOf('announcement:a', 'cover'),
      list: tree('cover'),
      want: ['cover', 'announcement:a'],
    },
    {
      name: 'sections of the deck missing from the list follow in deck order, the pool never',
      plan: planOf('cover', 'unknown', '_announcement_pool', 'benediction'),
      list: tree('cover', 'holiday_celebrations'),
      want: ['cover', 'unknown', 'benediction'],
    },
    {
      name: 'each section once, the ones without slides skipped',
      plan: planOf('cover', 'offering', 'offering'),
      list: tree('cover', 'offering', 'cover', 'birthday'),
      want: ['cover', 'offering'],
    },
  ])('$name', ({ plan, list, want }) => {
    expect(ids(orderPreviewSections(plan, list))).toEqual(want);
  });

  it('puts theme announcements behind their section, not among the announcements', () => {
    const plan = planOf('cover', 'announcement:t', 'announcement:a', 'weekly_meetings', 'theme:thanks');
    const themed = new Map([['theme:thanks', ['announcement:t']]]);
    expect(ids(orderPreviewSections(plan, tree('cover', 'weekly_meetings', 'theme:thanks'), themed))).toEqual([
      'cover',
      'announcement:a',
      'weekly_meetings',
      'theme:thanks',
      'announcement:t',
    ]);
  });
});

describe('what the preview shows', () => {
  const sections: PreviewSection[] = [
    { id: 'cover', slides: [1] },
    { id: 'worship', slides: [3, 4] },
    { id: 'offering', slides: [2] },
  ];
  const treeIds = new Set(['cover', 'worship', 'offering', 'holiday_celebrations', 'activities', 'birthday']);
  it.each([
    { selected: 'worship', current: 1, want: { kind: 'slide', section: 'worship', slide: 3, position: 2 } },
    { selected: 'worship', current: 4, want: { kind: 'slide', section: 'worship', slide: 4, position: 3 } },
    { selected: 'offering', current: 4, want: { kind: 'slide', section: 'offering', slide: 2, position: 4 } },
    { selected: null, current: 4, want: { kind: 'slide', section: 'worship', slide: 4, position: 3 } },
    { selected: null, current: 9, want: { kind: 'slide', section: 'cover', slide: 1, position: 1 } },
    { selected: 'not_listed', current: 2, want: { kind: 'slide', section: 'offering', slide: 2, position: 4 } },
    {
      selected: 'holiday_celebrations',
      current: 1,
      want: { kind: 'placeholder', section: 'holiday_celebrations', hint: 'bulletin.previewHolidayNotSelectedHint' },
    },
    {
      selected: 'activities',
      current: 1,
      want: { kind: 'placeholder', section: 'activities', hint: 'bulletin.previewActivityNotSelectedHint' },
    },
    {
      selected: 'birthday',
      current: 1,
      want: { kind: 'placeholder', section: 'birthday', hint: 'bulletin.previewSectionHiddenHint' },
    },
  ])('selected $selected, current slide $current', ({ selected, current, want }) => {
    expect(shownPreview({ sections, selected, currentSlide: current, treeIds })).toEqual(want);
  });

  it('shows nothing for a deck without slides', () => {
    expect(shownPreview({ sections: [], selected: null, currentSlide: 1, treeIds })).toEqual({ kind: 'empty' });
  });

  it.each([
    { slide: 1, delta: 1, want: { slide: 3, section: 'worship' } },
    { slide: 4, delta: 1, want: { slide: 2, section: 'offering' } },
    { slide: 3, delta: -1, want: { slide: 1, section: 'cover' } },
    { slide: 2, delta: 1, want: undefined },
    { slide: 1, delta: -1, want: undefined },
  ] as const)('stepping $delta from slide $slide', ({ slide, delta, want }) => {
    expect(stepSlide(sections, slide, delta)).toEqual(want);
  });

  it.each([
    { shown: 'offering', selected: 'offering', busy: 'offering', rebuilding: false, want: true },
    { shown: 'offering', selected: 'offering', busy: null, rebuilding: true, want: false },
    { shown: 'scripture', selected: 'scripture', busy: null, rebuilding: true, want: true },
    { shown: 'announcement:a', selected: 'announcement:a', busy: null, rebuilding: true, want: true },
    { shown: 'cover', selected: 'cover', busy: null, rebuilding: true, overrides: { cover: 'b1' }, want: true },
    { shown: 'scripture', selected: 'scripture', busy: null, rebuilding: false, want: false },
    { shown: 'worship', selected: 'scripture', busy: null, rebuilding: true, want: false },
  ])('updating banner: $shown, busy $busy, rebuilding $rebuilding', (c) => {
    const { shown, selected, busy, rebuilding, overrides = {}, want } = c;
    expect(isSectionUpdating({ shown, selected, busySection: busy, rebuilding, overrides })).toBe(want);
  });
});

describe('preview builds', () => {
  const deck = (name: string): BuiltDeck => ({
    file: { name, bytes: new Uint8Array(), type: '' } as PptxFile,
    plan: planOf('cover'),
  });

  function setup() {
    const pending: { record: string; resolve: (d: BuiltDeck) => void; reject: (e: Error) => void }[] = [];
    const shown: (string | null)[] = [];
    const released: string[] = [];
    const builds = new PreviewBuilds<string>(
      (record) => new Promise((resolve, reject) => pending.push({ record, resolve, reject })),
      (state) => shown.push(state.deck?.file.name ?? null),
      (d) => released.push(d.file.name),
    );
    return { builds, pending, shown, released };
  }
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('never shows a build that a newer one overtook, and releases it', async () => {
    const { builds, pending, shown, released } = setup();
    builds.request('first', 'f1');
    builds.request('second', 'f2');
    pending[1].resolve(deck('second'));
    await settle();
    pending[0].resolve(deck('first'));
    await settle();
    expect(builds.state.deck?.file.name).toBe('second');
    expect(shown).not.toContain('first');
    expect(released).toEqual(['first']);
  });

  it('builds once per fingerprint and releases the deck it replaces', async () => {
    const { builds, pending, released } = setup();
    builds.request('a', 'f1');
    builds.request('a again', 'f1');
    expect(pending).toHaveLength(1);
    pending[0].resolve(deck('one'));
    await settle();
    builds.request('b', 'f2');
    pending[1].resolve(deck('two'));
    await settle();
    expect(released).toEqual(['one']);
    builds.dispose();
    expect(released).toEqual(['one', 'two']);
  });

  it('keeps the older deck visible when a rebuild fails, and a stale failure changes nothing', async () => {
    const { builds, pending } = setup();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    builds.request('a', 'f1');
    pending[0].resolve(deck('one'));
    await settle();
    builds.request('b', 'f2');
    builds.request('c', 'f3');
    pending[1].reject(new Error('stale'));
    await settle();
    expect(builds.state).toMatchObject({ loading: true, failed: false });
    pending[2].reject(new Error('pptx_build_failed'));
    await settle();
    expect(builds.state).toMatchObject({ loading: false, failed: true });
    expect(builds.state.deck?.file.name).toBe('one');
    error.mockRestore();
  });
});
