import { describe, expect, it } from 'vitest';
import { normaliseRecordOnLoad, type BulletinRecord } from '../../bulletin/record/index';
import { bulletinPatches, formatAmount, mergePatches, rosterNamesList, rosterPerson, slidePatches } from './patches';

const NOW = new Date(2026, 5, 1);
const record = (fields: Record<string, unknown> = {}): BulletinRecord =>
  normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', ...fields }, {}, NOW);
const runsOf = (b: BulletinRecord, slide: number) =>
  Object.fromEntries(
    slidePatches(b)
      .find((p) => p.slideNumber === slide)!
      .replacements!.map((r) => [r.textIndex, r.text]),
  );

describe('amounts and roster names', () => {
  it.each([
    ['1234.5', '$1,234.50'],
    ['$ 66', '$66.00'],
    ['1,200.5', '$1,200.50'],
    ['', undefined],
    ['abc', undefined],
  ])('formats %j as %j', (value, formatted) => expect(formatAmount(value)).toBe(formatted));

  it('writes the offering total from the two amounts when none is stored', () => {
    const b = record({ offeringTitheAmount: '1234.5', offeringOtherAmount: '$ 66' });
    b.offeringTotalAmount = '';
    expect(runsOf(b, 19)).toMatchObject({ 14: '$1,234.50', 18: '$66.00', 22: '$1,300.50' });
    // A date empties the four padding runs after it.
    expect(runsOf(b, 19)).toMatchObject({ 7: '06/07/2026', 8: '', 11: '' });
  });

  it.each([
    ['陳大文 弟兄', '陳大文', '弟兄'],
    ['林美師母', '林美', '師母'],
    ['王牧师母', '王牧', '師母'],
    ['Grace Lee', 'Grace Lee', ''],
    ['', '', ''],
  ])('splits %j into name and title', (text, name, title) => expect(rosterPerson(text)).toEqual({ name, title }));

  it('lists at most eight names, whatever separates them', () => {
    expect(rosterNamesList('甲\n乙,丙，丁、戊\n己\n庚\n辛\n壬')).toBe('甲, 乙, 丙, 丁, 戊, 己, 庚, 辛');
  });

  it('puts the roster people into their runs, a space when empty', () => {
    const b = record({ serviceRosterChair: '陳大文 弟兄', serviceRosterWorship: '', serviceRosterUsher: '林美師母' });
    b.serviceRosterWorship = '';
    expect(runsOf(b, 34)).toMatchObject({ 4: '陳大文 ', 5: '弟兄', 8: ' ', 9: ' ', 12: '林美 ', 13: '師母 ' });
  });
});

describe('patches of a bulletin', () => {
  it('writes the cover line with 11:00 for an empty time', () => {
    const b = record({ serviceDate: '2026-01-04' });
    b.serviceTime = ' ';
    expect(bulletinPatches(b)[0]).toEqual({
      slideNumber: 1,
      coverLine: { serviceDate: '2026-01-04', serviceTime: '11:00' },
    });
  });

  it('builds the staff meeting, rotation and testimony lines', () => {
    const b = record({
      staffMeetingEndTime: '3 pm',
      testimonyShareDate: '見證 8/30 主日',
      staffMeetingDate: '下主日(6/21/2026)',
    });
    b.staffMeetingStartTime = '';
    expect(runsOf(b, 31)).toEqual({ 0: '2026年6', 3: '下主日(6/21/2026)', 4: '', 5: '', 6: '於', 9: '3 pm ' });
    expect(runsOf(b, 32)[0]).toBe('本季度(4-6 月)的清潔服事輪值表 ');
    expect(runsOf(b, 33)).toEqual({ 0: '下主日8/30見證分享', 1: '8/30' });
  });

  it('lets the record overrides win and keeps the cover line on slide 1 only', () => {
    const b = record({ slideTextOverrides: [{ slide: 35, textIndex: 17, text: 'mine' }], verseOfWeek: '' });
    expect(runsOf(b, 35)).toEqual({ 16: ' ', 17: 'mine', 18: ' ', 19: ' ' });
    const merged = mergePatches([
      {
        slideNumber: 4,
        replacements: [{ textIndex: 5, text: 'a' }],
        coverLine: { serviceDate: 'x', serviceTime: 'y' },
      },
      { slideNumber: 1, coverLine: { serviceDate: 'first', serviceTime: '1' } },
      {
        slideNumber: 4,
        replacements: [
          { textIndex: 4, text: 'b' },
          { textIndex: 5, text: 'c' },
        ],
      },
      { slideNumber: 1, coverLine: { serviceDate: 'last', serviceTime: '2' } },
    ]);
    expect(merged).toEqual([
      { slideNumber: 1, coverLine: { serviceDate: 'last', serviceTime: '2' }, replacements: [] },
      {
        slideNumber: 4,
        replacements: [
          { textIndex: 4, text: 'b' },
          { textIndex: 5, text: 'c' },
        ],
      },
    ]);
  });

  it('gives the birthday slide the names of the resolved month', () => {
    const b = record({ birthdayMonth: '7', birthdayNames: JSON.stringify({ 6: '甲', 7: ' 乙\n丙 ' }) });
    expect(slidePatches(b).find((p) => p.slideNumber === 24)?.birthdayNames).toBe('乙\n丙');
  });
});
