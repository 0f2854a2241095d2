import { describe, expect, it } from 'vitest';
import { composePerson, joinNames, nameRows, parsePerson, sameNames, shownTitle, splitNames } from './rosterNames';

describe('name lists', () => {
  it('splits at line breaks, ASCII and full-width commas and ideographic commas, keeping 8', () => {
    expect(splitNames(' 王明 ,李華，張三、\n\n陳四\r\n ')).toEqual(['王明', '李華', '張三', '陳四']);
    const ten = Array.from({ length: 10 }, (_, i) => `N${i + 1}`).join(',');
    expect(splitNames(ten)).toEqual(['N1', 'N2', 'N3', 'N4', 'N5', 'N6', 'N7', 'N8']);
    expect(joinNames(nameRows(ten))).toBe('N1\nN2\nN3\nN4\nN5\nN6\nN7\nN8');
  });

  it('always shows one row and joins trimmed non-empty rows', () => {
    expect(nameRows('  ')).toEqual(['']);
    expect(joinNames([' A ', '', 'B', '  '])).toBe('A\nB');
    expect(sameNames(['A', '', 'B'], 'A\nB')).toBe(true);
    expect(sameNames(['A'], 'A\nB')).toBe(false);
  });
});

describe('person fields', () => {
  it.each([
    ['王明 弟兄', '王明', '弟兄', '弟兄'],
    ['李華姊妹', '李華', '姊妹', '姐妹'],
    ['陳 師母', '陳', '師母', ''],
    ['陳师母', '陳', '師母', ''],
    ['張三', '張三', '', ''],
    ['', '', '', ''],
  ])('%j reads as name %j, honorific %j, shown title %j', (stored, name, honorific, title) => {
    const person = parsePerson(stored);
    expect(person).toEqual({ name, honorific });
    expect(shownTitle(person)).toBe(title);
  });

  it.each([
    // stored, typed name, title, written (null: nothing)
    ['王明 弟兄', '王明', '弟兄', null],
    ['王明 弟兄', '王明', '姐妹', '王明 姐妹'],
    ['王明 弟兄', '王明', '', '王明'],
    ['王明 弟兄', '', '弟兄', ''],
    ['李華 姊妹', '李華', '姐妹', '李華 姐妹'],
    ['李華 姊妹', '李華', '', null],
    ['陳 師母', '陳', '', null],
    ['陳 師母', '林', '', '林'],
    ['', '新人', '', '新人'],
  ] as const)('%j with %j and %j writes %j', (stored, typed, title, written) => {
    expect(composePerson(stored, typed, title)).toBe(written);
  });
});
