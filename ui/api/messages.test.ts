import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { LANGUAGES, translateTo, type MessageKey } from '../i18n';
import { builtInErrorTexts, messageForError } from './messages';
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
    expect(Object.keys(builtInErrorTexts())).toHaveLength(59);
    expect(
      Object.values(builtInErrorTexts()).every(
        (text) => typeof text === 'string' && text.length > 0 && !text.startsWith('errors.'),
      ),
    ).toBe(true);
  });
});

describe('texts for the service error codes', () => {
  // Read from the service's sources so a code added there without a text fails here.
  const serverDir = fileURLToPath(new URL('../../server/', import.meta.url));
  const sources = readdirSync(serverDir, { recursive: true, encoding: 'utf8' })
    .filter((file) => /\.cpp$/.test(file) && !/(^|\/)tests\/|_test\.cpp$/.test(file))
    .map((file) => readFileSync(join(serverDir, file), 'utf8'));
  const table = readFileSync(join(serverDir, 'core/error.cpp'), 'utf8');
  const codes = new Set([
    // Every lower-case string literal of the error table is a code the service answers with.
    ...[...table.matchAll(/"([a-z][a-z_]*)"/g)].map((m) => m[1]),
    // Answers written as literal JSON bodies outside the table.
    ...sources.flatMap((text) => [...text.matchAll(/\{\\?"error\\?"\s*:\s*\\?"([a-z][a-z_]*)\\?"/g)].map((m) => m[1])),
  ]);

  it('finds the codes', () => {
    expect(codes).toContain('bulletin_forbidden');
    expect(codes).toContain('realtime_unavailable');
    expect(codes.size).toBeGreaterThan(40);
  });

  it.each(LANGUAGES)('every code has a text in %s', (language) => {
    const missing = [...codes].filter(
      (code) => translateTo(language, `errors.${code}` as MessageKey) === `errors.${code}`,
    );
    expect(missing).toEqual([]);
  });

  it('says what a refused bulletin request means, which reads as well as writes refuse', () => {
    expect(translateTo('en', 'errors.bulletin_forbidden')).toBe('Your account cannot access bulletins');
    expect(translateTo('zh-CN', 'errors.bulletin_forbidden')).toBe(builtInErrorTexts().bulletin_forbidden);
  });
});
