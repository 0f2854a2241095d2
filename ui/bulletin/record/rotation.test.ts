import { describe, expect, it } from 'vitest';
import { applyRecordDefaults, normaliseRecordOnLoad, restoreRecordShape, setField } from '.';
import {
  hasLaterNames,
  lookupRoster,
  preferScheduleName,
  readRosterDate,
  rosterToApply,
  writeRosterEdit,
  type RotationSchedule,
  type RotationWeek,
} from './rotation';
import type { RosterStore } from './stores';

const week = (date: string, chair = '', cleaning = ''): RotationWeek => ({
  date,
  chair,
  usher: chair && `${chair}-usher`,
  scripture: '',
  communionOrTestimony: '',
  worship: chair && `${chair}-worship`,
  sound: '',
  cleaning,
});

// Two quarters: the last Sunday of Q3 and the first of Q4 sit in different schedules.
const schedules = (): RotationSchedule[] => [
  {
    source: 'r.xlsx',
    quarter: { year: 2026, startMonth: 7, endMonth: 9 },
    weeks: [week('2026-09-13', 'A', 'a1，a2'), week('2026-09-27', 'B', 'b1; b2')],
  },
  {
    source: 'r.xlsx',
    quarter: { year: 2026, startMonth: 10, endMonth: 12 },
    weeks: [week('2026-10-04', 'C 弟兄', 'c1'), week('2026-12-27', 'D', 'd1'), week('2027-01-03', 'E', 'e1')],
  },
];

describe('roster lookup and apply', () => {
  it.each([
    [
      'last Sunday of a quarter takes next Sunday from the next quarter',
      '2026-09-27',
      {
        serviceRosterTodayDate: '9/27',
        serviceRosterText: 'b1\nb2',
        serviceRosterNextDate: '10/4',
        serviceRosterChair: 'C 弟兄',
        serviceRosterWorship: 'C 弟兄-worship',
        serviceRosterCleanNames: 'c1',
        rotationStartMonth: '7',
        rotationEndMonth: '9',
      },
    ],
    [
      'a date without its own week fills only next Sunday',
      '2026-09-20',
      {
        serviceRosterNextDate: '9/27',
        serviceRosterChair: 'B',
        serviceRosterUsher: 'B-usher',
        serviceRosterCleanNames: 'b1\nb2',
      },
    ],
    ['after the last week only the next date is set', '2027-01-10', { serviceRosterNextDate: '1/17' }],
    [
      'the last week of all gets the fallback next date',
      '2027-01-03',
      { serviceRosterTodayDate: '1/3', serviceRosterNextDate: '1/10', serviceRosterChair: '' },
    ],
  ])('%s', (_name, date, expected) => {
    const applied = rosterToApply(lookupRoster(schedules(), date), date);
    expect(applied).toMatchObject(expected);
    if (!lookupRoster(schedules(), date)) expect(Object.keys(applied ?? {})).toEqual(['serviceRosterNextDate']);
    if (date === '2026-09-20') expect(applied).not.toHaveProperty('serviceRosterTodayDate');
  });

  it('has no lookup for a malformed date and says when names run out', () => {
    expect(lookupRoster(schedules(), '9/27/2026')).toBeNull();
    expect(hasLaterNames(schedules(), '2026-12-27')).toBe(true);
    expect(hasLaterNames(schedules(), '2027-01-03')).toBe(false);
    expect(hasLaterNames(schedules(), 'soon')).toBe(true);
  });

  it.each([
    ['1/3', '2026-12-27', '2027-01-03'],
    ['12/27', '2026-12-20', '2026-12-27'],
    ['13/1', '2026-12-20', null],
    ['1/3/2027', '2026-12-20', null],
  ])('reads %s against %s', (text, date, expected) => {
    expect(readRosterDate(text, date)).toBe(expected);
  });

  it('writes a next-Sunday edit on a December date into January of the next year', () => {
    const list = schedules();
    writeRosterEdit(list, {
      serviceDate: '2026-12-27',
      serviceRosterText: 'd-new',
      serviceRosterNextDate: '1/3',
      serviceRosterChair: 'Edited',
      serviceRosterWorship: 'W',
      serviceRosterUsher: 'U',
      serviceRosterCleanNames: 'x\ny',
    });
    const jan = list[1]?.weeks.find((w) => w.date === '2027-01-03');
    expect(jan).toMatchObject({ chair: 'Edited', worship: 'W', usher: 'U', cleaning: 'x\ny' });
    expect(list[1]?.weeks.find((w) => w.date === '2026-12-27')?.cleaning).toBe('d-new');
    // A week no schedule holds is added to the first one, in date order.
    writeRosterEdit(list, {
      ...jan!,
      serviceDate: '2026-09-20',
      serviceRosterText: 'new',
      serviceRosterNextDate: '',
    } as never);
    expect(list[0]?.weeks.map((w) => w.date)).toEqual(['2026-09-13', '2026-09-20', '2026-09-27']);
  });

  it.each([
    ['林美華', '林美華姊妹', '林美華姊妹'],
    ['林美華', '林美華 弟兄', '林美華 弟兄'],
    ['林美華', '陳美華姊妹', null],
    ['林美華姊妹', '林美華弟兄', null],
    ['林美華', '林美華師母', null], // 師母 is not an honorific that replaces a plain name
  ])('record %s against schedule %s keeps %s', (own, theirs, expected) => {
    expect(preferScheduleName(own, theirs)).toBe(expected);
  });
});

describe('the roster in the record', () => {
  const roster: RosterStore = {
    valuesFor: (date) => rosterToApply(lookupRoster(schedules(), date), date),
    hasWeekOnOrAfter: (date) => lookupRoster(schedules(), date) !== null,
    preferName: preferScheduleName,
  };

  it('fills defaults merging an honorific the schedule adds and keeping a different name', () => {
    // A draft's values over a loaded record get the defaults only, not the roster itself.
    const draft = (chair: string) => ({
      ...restoreRecordShape({ serviceDate: '2026-09-27' }),
      serviceRosterChair: chair,
    });
    expect(applyRecordDefaults(draft('C'), { roster }).serviceRosterChair).toBe('C 弟兄');
    expect(applyRecordDefaults(draft('張三'), { roster }).serviceRosterChair).toBe('張三');
    expect(applyRecordDefaults(draft(''), { roster }).serviceRosterChair).toBe('C 弟兄');
    // Loading applies the schedule's week as it is.
    expect(
      normaliseRecordOnLoad({ serviceDate: '2026-09-27', serviceRosterChair: '張三' }, { roster }).serviceRosterChair,
    ).toBe('C 弟兄');
  });

  it('drops the roster replacement when a new date brings other names, and keeps it when none change', () => {
    const base = normaliseRecordOnLoad(
      { serviceDate: '2026-09-20', sectionPptxOverrides: { service_roster: 'blob', rotation: 'r2' } },
      {},
    );
    const moved = setField(base, 'serviceDate', '2026-09-27', { roster });
    expect(moved.sectionPptxOverrides).toEqual({});
    expect(moved.serviceRosterChair).toBe('C 弟兄');
    const again = setField(moved, 'serviceRosterText', 'b1\nb2', { roster });
    const same = setField({ ...again, sectionPptxOverrides: { service_roster: 'kept' } }, 'serviceDate', '2026-09-27', {
      roster,
    });
    expect(same.sectionPptxOverrides).toEqual({ service_roster: 'kept' });
  });
});
