import { describe, expect, it } from 'vitest';
import { BUILT_IN_ERROR_TEXTS, messageForError } from './messages';
import { ApiError } from './errors';

const english: Record<string, string> = {
  'errors.network_error': 'Network error',
  'errors.unauthorized': 'Signed out',
};
const lookup = (key: string) => english[key] ?? key;

describe('messageForError', () => {
  it.each([
    ['Failed to fetch', lookup, 'Network error'],
    ['FAILED TO FETCH', lookup, 'Network error'],
    ['NetworkError', lookup, 'Network error'],
    [new ApiError('unauthorized'), lookup, 'Signed out'],
    // Not in the tables: the built-in Simplified Chinese list, then the code itself.
    ['bulletin_forbidden', lookup, '当前账号无法访问周报'],
    ['weak_password', undefined, '密码至少需要 8 个字符'],
    ['something_else', lookup, 'something_else'],
    ['networkerror', lookup, 'networkerror'],
  ])('%s', (input, withLookup, text) => {
    expect(messageForError(input, withLookup)).toBe(text);
  });

  it('has 59 built-in texts, none missing', () => {
    expect(Object.keys(BUILT_IN_ERROR_TEXTS)).toHaveLength(59);
    expect(Object.values(BUILT_IN_ERROR_TEXTS).every((text) => typeof text === 'string' && text.length > 0)).toBe(true);
  });
});
