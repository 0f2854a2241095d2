import { describe, expect, it } from 'vitest';
import { nextFreeSunday } from './dates';

describe('nextFreeSunday', () => {
  it.each([
    ['a Wednesday', new Date(2026, 2, 4, 15), [], '2026-03-08'],
    ['a Sunday evening counts as its own day', new Date(2026, 2, 8, 23, 30), [], '2026-03-08'],
    ['a Saturday at the year end', new Date(2026, 11, 26), [], '2026-12-27'],
    ['taken dates move on by weeks', new Date(2026, 11, 26), ['2026-12-27', '2027-01-03', '2027-01-17'], '2027-01-10'],
  ])('%s', (_name, now, taken, expected) => {
    expect(nextFreeSunday(taken, now)).toBe(expected);
  });
});
