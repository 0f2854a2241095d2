import { describe, expect, it } from 'vitest';
import type { BulletinRecord } from './fields';
import { normaliseRecordOnLoad, SAMPLE_ANNOUNCEMENTS } from './normalise';
import { setField } from './setField';
import type { RosterStore } from './stores';

const NOW = new Date(2026, 6, 1);

describe('normalisation on load', () => {
  it('fills the defaults of an empty record', () => {
    const r = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-07-12' }, {}, NOW);
    expect(r).toMatchObject({
      serviceTime: '11:00',
      scriptureBook: '箴言 Proverbs',
      scriptureReference: '15:1-11',
      birthdayMonth: '7',
      birthdayNames: '{}',
      offeringTitheAmount: '',
      offeringTotalAmount: '',
      lastWeekOfferingDate: '07/05/2026',
      staffMeetingYear: '2026',
      staffMeetingMonth: '7',
      staffMeetingDate: '',
      testimonyShareDate: '7/19',
      serviceRosterTodayDate: '7/12',
      serviceRosterNextDate: '7/19',
      rotationStartMonth: '7',
      rotationEndMonth: '9',
      hiddenSections: [],
      weeklyMeetingTemplateId: null,
      sectionPptxOverrides: {},
      verseOfWeek: '',
    });
    expect(r.serviceRosterChair).not.toBe('');
    expect(r.announcements.map((a) => a.id)).toEqual(['template-ann-0', 'template-ann-1']);
  });

  it('keeps real values and repairs wrong types', () => {
    const r = normaliseRecordOnLoad(
      {
        id: 'b1',
        serviceDate: '2026-07-12',
        birthdayNames: '王小明、李美華',
        birthdayMonth: '',
        hiddenSections: ['announcements', 'testimony_week', 'testimony_week', 'nope'],
        skipDepartmentReports: true,
        sectionPptxOverrides: ['not', 'a', 'map'],
        slideTextOverrides: 'x',
        weeklyMeetingVariant: '29',
        announcements: [
          { id: 'z', sortOrder: 1, category: '', title: '', body: '第二' },
          { id: 'y', sortOrder: 0, title: '第一' },
        ],
        testimonyShareDate: '下主日 9/6',
      },
      {},
      NOW,
    );
    expect(r.birthdayNames).toBe('{"7":"王小明、李美華"}');
    expect(r.birthdayMonth).toBe('7');
    expect(r.hiddenSections).toEqual(['testimony_week', 'department_reports']);
    expect([r.skipTestimonyWeek, r.skipDepartmentReports]).toEqual([true, true]);
    expect(r.sectionPptxOverrides).toEqual({});
    expect(r.slideTextOverrides).toEqual([]);
    expect(r.weeklyMeetingVariant).toBe(29);
    expect(r.testimonyShareDate).toBe('9/6');
    expect(r.announcements.map((a) => [a.id, a.sortOrder, a.category])).toEqual([
      ['y', 0, 'general'],
      ['z', 1, 'general'],
    ]);
  });

  it('cuts custom sections to their limits', () => {
    const many = Array.from({ length: 81 }, (_, i) => ({ id: `c${i}`, afterSectionId: 'cover', title: 'x' }));
    many[0] = { id: ' c0 ', afterSectionId: ' cover ', title: 'é'.repeat(100), body: 'a  \r\nb \r\n\n  ' } as never;
    const r = normaliseRecordOnLoad({ id: 'b1', customSlides: [...many, { id: 'c0', afterSectionId: 'x' }] }, {}, NOW);
    expect(r.customSlides).toHaveLength(80);
    expect(r.customSlides.at(-1)!.id).toBe('c79');
    expect(r.customSlides[0]).toEqual({ id: 'c0', afterSectionId: 'cover', title: 'é'.repeat(80), body: 'a  \nb' });
  });

  it('shows the samples only while no announcement has content', () => {
    const real = normaliseRecordOnLoad({ id: 'b', announcements: [{ id: 'a', title: '', body: ' x ' }] }, {}, NOW);
    expect(real.announcements.map((a) => a.id)).toEqual(['a']);
    expect(SAMPLE_ANNOUNCEMENTS.map((a) => a.category)).toEqual(['thanks', 'celebration']);
  });

  it('takes roster values and empties sample names the rotation does not confirm', () => {
    const roster: RosterStore = {
      valuesFor: (date) =>
        date === '2026-07-12' ? { serviceRosterChair: '周弟兄', serviceRosterTodayDate: '' } : null,
      hasWeekOnOrAfter: () => true,
    };
    const sampled = normaliseRecordOnLoad({ id: 'b', serviceDate: '2026-07-12' }, {}, NOW);
    const r = normaliseRecordOnLoad(
      {
        ...sampled,
        serviceRosterTodayDate: '',
        sectionPptxOverrides: { service_roster: 'old', cover: 'keep' },
        slideTextOverrides: [{ slide: 34, textIndex: 0, text: 'old' }],
      },
      { roster },
      NOW,
    );
    expect(r.serviceRosterChair).toBe('周弟兄');
    expect(r.serviceRosterUsher).toBe('');
    expect(r.serviceRosterTodayDate).toBe('');
    expect(r.sectionPptxOverrides).toEqual({ cover: 'keep' });
    expect(r.slideTextOverrides).toEqual([]);
  });
});

describe('set field', () => {
  const base = (): BulletinRecord =>
    normaliseRecordOnLoad(
      {
        id: 'b',
        serviceDate: '2026-07-12',
        sectionPptxOverrides: { offering: 'o', birthday: 'b', birthday_7: 'b7', cover: 'c' },
        slideTextOverrides: [19, 20, 24, 1, 35].map((slide) => ({ slide, textIndex: 0, text: 't' })),
      },
      {},
      NOW,
    );
  const slides = (r: BulletinRecord) => r.slideTextOverrides.map((o) => o.slide);

  it.each([
    ['offeringTitheAmount', '100', ['birthday', 'birthday_7', 'cover'], [24, 1, 35]],
    ['birthdayMonth', '8', ['offering', 'birthday_7', 'cover'], [19, 20, 1, 35]],
    ['serviceTime', '09:30', ['offering', 'birthday', 'birthday_7'], [19, 20, 24, 35]],
    ['scriptureBook', '詩篇 Psalms', ['offering', 'birthday', 'birthday_7', 'cover'], [19, 20, 24, 1, 35]],
    ['messagePastorEmail', 'p@example.org', ['offering', 'birthday', 'birthday_7', 'cover'], [19, 20, 24, 1, 35]],
  ] as const)('changing %s drops what it makes stale', (field, value, keys, kept) => {
    const before = base();
    const after = setField(before, field, value);
    expect(after[field]).toBe(value);
    expect(Object.keys(after.sectionPptxOverrides)).toEqual(keys);
    expect(slides(after)).toEqual(kept);
    expect(Object.keys(before.sectionPptxOverrides)).toHaveLength(4); // the old record is untouched
  });

  it('recomputes the offering total', () => {
    const r = setField(setField(base(), 'offeringTitheAmount', '$1,200.5'), 'offeringOtherAmount', '');
    expect(r.offeringTotalAmount).toBe('1200.50');
    expect(setField(r, 'offeringTitheAmount', '').offeringTotalAmount).toBe('');
  });

  it('re-derives template blobs once the template map is known', () => {
    const themeTemplates = new Map([
      ['christmas', 'blob-x'],
      ['baptism', 'blob-b'],
    ]);
    let r = setField(base(), 'holidayCelebration', 'christmas', { themeTemplates });
    r = setField(r, 'activitySelection', 'baptism', { themeTemplates });
    expect([r.holidayCelebrationBlobId, r.activityBlobId]).toEqual(['blob-x', null]);
    expect(setField(r, 'holidayCelebration', 'bogus', { themeTemplates }).holidayCelebrationBlobId).toBeNull();
    expect(setField(base(), 'holidayCelebration', 'christmas').holidayCelebrationBlobId).toBeNull();
  });

  it('a new date takes the rotation of that week', () => {
    const updates: string[] = [];
    const roster: RosterStore = {
      valuesFor: () => ({ serviceRosterWorship: '黃弟兄' }),
      hasWeekOnOrAfter: (d) => d <= '2026-09-27',
      rememberEdit: (record) => updates.push(`serviceRosterUsher=${record.serviceRosterUsher}`),
    };
    const r = setField({ ...base(), sectionPptxOverrides: { rotation: 'r' } }, 'serviceDate', '2026-07-19', { roster });
    expect(r.serviceRosterWorship).toBe('黃弟兄');
    expect(r.sectionPptxOverrides).toEqual({});
    expect(setField(base(), 'serviceDate', '2027-01-03', { roster }).serviceRosterWorship).not.toBe('黃弟兄');
    setField(base(), 'serviceRosterUsher', '吳姊妹', { roster });
    expect(updates).toEqual(['serviceRosterUsher=吳姊妹']);
  });
});
