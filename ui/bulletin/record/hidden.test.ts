import { describe, expect, it } from 'vitest';
import { effectiveHiddenSections, setSectionsHidden } from './hidden';

describe('hidden sections', () => {
  it.each([
    [
      'retired, repeated and unknown ids with a mirror flag',
      {
        hiddenSections: ['announcements', 'testimony_week', ' testimony_week', 'no_such'],
        skipDepartmentReports: true,
      },
      ['testimony_week', 'department_reports'],
    ],
    [
      'generated, option and pool ids are kept',
      {
        hiddenSections: [
          'announcement:a1',
          'custom:c1',
          'theme:cny',
          'baptism',
          '_announcement_pool',
          'announcement:',
          7,
        ],
      },
      ['announcement:a1', 'custom:c1', 'theme:cny', 'baptism', '_announcement_pool'],
    ],
    ['not an array', { hiddenSections: 'cover', skipTestimonyWeek: true }, ['testimony_week']],
  ])('%s', (_, record, want) => expect(effectiveHiddenSections(record)).toEqual(want));

  it('hiding and showing keep the mirror flags in step', () => {
    const hidden = setSectionsHidden(['cover'], ['testimony_week', 'cover', 'department_reports'], true);
    expect(hidden).toEqual({
      hiddenSections: ['cover', 'testimony_week', 'department_reports'],
      skipTestimonyWeek: true,
      skipDepartmentReports: true,
    });
    expect(setSectionsHidden(hidden.hiddenSections, ['testimony_week'], false)).toEqual({
      hiddenSections: ['cover', 'department_reports'],
      skipTestimonyWeek: false,
      skipDepartmentReports: true,
    });
  });
});
