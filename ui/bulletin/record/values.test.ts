import { describe, expect, it } from 'vitest';
import {
  normaliseServiceTime,
  normaliseTestimonyDate,
  offeringTotal,
  overrideSignature,
  readBirthdayNames,
  weeklyMeetingVariant,
  writeBirthdayNames,
} from './values';
import { templateThemeKey, templateThemeRef } from './options';

describe('birthday names', () => {
  const july = new Date(2026, 6, 1);
  it.each([
    ['plain list, empty month', '', '王小明、李美華', '2026-07-12', 7, { '7': '王小明、李美華' }],
    ['"12月" reads as 12', '12月', '{}', '2026-07-12', 12, {}],
    ['13 falls back to the service month', '13', '{"3":"甲"}', '2026-07-12', 7, { '3': '甲' }],
    ['leading zeros and junk keys', '03', '{"03":"甲","13":"乙","x":"丙","4":5}', '2026-07-12', 3, { '3': '甲' }],
    ['broken JSON is a plain list', '5', '{not json', '2026-07-12', 5, { '5': '{not json' }],
    ['plain list does not overwrite the month', '5', '新名', '2026-07-12', 5, { '5': '新名' }],
    ['no service date falls back to today', '', '', 'later', 7, {}],
  ])('%s', (_, month, names, date, wantMonth, wantNames) => {
    const read = readBirthdayNames(month, names, date, july);
    expect(read.month).toBe(wantMonth);
    expect(read.names).toEqual(wantNames);
  });

  it('writes months ascending and leaves out blank ones', () => {
    expect(writeBirthdayNames({ '10': ' 丁 ', '2': '乙', '3': '  ' })).toBe('{"2":"乙","10":"丁"}');
  });
});

describe('offering total', () => {
  it.each([
    ['$1,200.5', '', '1200.50'],
    ['', '', ''],
    [' $ ', '', ''],
    ['3260.00', '3000.00', '6260.00'],
    ['0.1', '0.2', '0.30'],
    ['abc', '5', '5.00'],
  ])('%s + %s = %s', (tithe, other, total) => expect(offeringTotal(tithe, other)).toBe(total));
});

describe('small readers', () => {
  it.each([
    ['7:5', '11:00'],
    ['24:00', '11:00'],
    ['9:30', '09:30'],
    [' 13:05 ', '13:05'],
    ['', '11:00'],
    ['10:60', '11:00'],
  ])('service time %s → %s', (input, want) => expect(normaliseServiceTime(input)).toBe(want));

  it.each([
    ['29', 29],
    [30, 30],
    [31, 28],
    [null, 28],
    ['abc', 28],
  ])('meeting variant %s → %s', (input, want) => expect(weeklyMeetingVariant(input)).toBe(want));

  it.each([
    ['8/30', '8/30'],
    ['12/6/2026', '12/6/2026'],
    ['下主日 9/6 見證', '9/6'],
    ['沒有日期', '沒有日期'],
    ['  ', ''],
  ])('testimony date %j → %j', (input, want) => expect(normaliseTestimonyDate(input)).toBe(want));

  it('override signature ignores empty values and key order', () => {
    expect(overrideSignature({ offering: 'b2', cover: 'b1', birthday: '' })).toBe('cover:b1|offering:b2');
    expect(overrideSignature(undefined)).toBe('');
  });
});

describe('template references', () => {
  it.each([
    ['christmas', 'template:theme:christmas'],
    ['outing', 'template:theme:outing'],
    ['custom_abc123', 'template:theme:custom_abc123'],
    ['baptism', null],
    ['thanks', null],
    ['custom_ab', null],
  ])('%s → %s', (key, ref) => {
    expect(templateThemeRef(key)).toBe(ref);
    expect(templateThemeKey(`template:theme:${key}`)).toBe(ref ? key : null);
  });
});
