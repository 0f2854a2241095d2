import { describe, expect, it } from 'vitest';
import { quarterOf, slashDate, weekDefaults } from './weekValues';

describe('values of the week', () => {
  it.each([
    ['2026-01-04', [1, 3]],
    ['2026-06-30', [4, 6]],
    ['2026-07-01', [7, 9]],
    ['2026-12-31', [10, 12]],
    ['', null],
  ])('the quarter of %j', (date, months) => expect(quarterOf(date)).toEqual(months));

  it('works out last week, this month and next Sunday across a year end', () => {
    expect(slashDate('2027-01-03', -7)).toBe('12/27/2026');
    expect(weekDefaults('2026-12-27')).toEqual({
      lastWeekOfferingDate: '12/20/2026',
      staffMeetingYear: '2026',
      staffMeetingMonth: '12',
      testimonyShareDate: '1/3',
    });
    expect(weekDefaults('not a date')).toEqual({});
  });
});
