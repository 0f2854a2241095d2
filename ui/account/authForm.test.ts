import { describe, expect, it } from 'vitest';
import { canSubmit, EMPTY_FIELDS, type AuthFields, type AuthScreenMode } from './authForm';

const ok = { email: ' a@b.c ', password: '12345678', confirm: '12345678', firstName: 'Ann', lastName: '' };

describe('canSubmit', () => {
  it.each<[AuthScreenMode, Partial<AuthFields>, string | undefined, boolean]>([
    ['login', {}, undefined, true],
    ['login', { email: '   ' }, undefined, false],
    ['login', { password: '1234567' }, undefined, false],
    ['login', { password: '😀😀😀😀' }, undefined, false],
    ['register', {}, undefined, true],
    ['register', { firstName: '  ' }, undefined, false],
    ['register', { password: 'short' }, undefined, false],
    ['forgot', { password: '' }, undefined, true],
    ['forgot', { email: '' }, undefined, false],
    ['reset', { email: '' }, 'tok', true],
    ['reset', {}, undefined, false],
    ['reset', {}, '  ', false],
    ['reset', { confirm: '12345679' }, 'tok', false],
    ['reset', { password: '1234567', confirm: '1234567' }, 'tok', false],
  ])('%s with %j and token %s → %s', (mode, change, token, expected) => {
    expect(canSubmit(mode, { ...EMPTY_FIELDS, ...ok, ...change }, token)).toBe(expected);
  });
});
