import { describe, expect, it } from 'vitest';
import { slidesKeyOf } from './editing';

describe('slide editing key', () => {
  it.each([
    ['activities', 'baptism', 'baptism'],
    ['activities', 'outing', 'activities'],
    ['holiday_celebrations', '', 'holiday_celebrations'],
    ['announcement:a1', '', 'announcement:a1'],
    ['custom:c1', '', 'custom:c1'],
    ['offering', '', 'offering'],
    ['special_reports', '', null],
    ['family_time', '', 'family_time'],
  ])('%s with activity %j → %s', (section, activity, want) => expect(slidesKeyOf(section, activity)).toBe(want));
});
