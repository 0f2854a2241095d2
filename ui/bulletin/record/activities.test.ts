import { describe, expect, it } from 'vitest';
import { shownSectionOf, slidesKeyOf } from './activities';

describe('baptism among the activities', () => {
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

  it.each([
    ['baptism', 'activities'],
    ['activities', 'activities'],
    ['offering', 'offering'],
  ])('%s is shown as %s', (id, shown) => expect(shownSectionOf(id)).toBe(shown));
});
