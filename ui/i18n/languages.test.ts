import { describe, expect, it } from 'vitest';
import { initialLanguage } from './languages';

describe('initialLanguage', () => {
  it.each([
    // stored, system, expected
    [null, 'en-US', 'zh-CN'], // English only when chosen
    [null, 'zh-Hant-HK', 'zh-TW'],
    [null, 'zh-SG', 'zh-CN'],
    [null, 'zh-TW', 'zh-TW'],
    [null, 'zh-HK', 'zh-TW'],
    [null, 'zh-MO', 'zh-TW'],
    [null, 'zh-TW-x', 'zh-CN'], // only the exact region codes, or "hant", mean Traditional
    [null, 'ZH-HANT', 'zh-TW'],
    [null, undefined, 'zh-CN'],
    ['fr', 'zh-TW', 'zh-TW'], // unknown stored value counts as absent
    ['en', 'zh-TW', 'en'],
    ['zh-TW', 'en-US', 'zh-TW'],
    ['zh-cn', 'en-US', 'zh-CN'], // stored codes are exact
  ])('stored %s, system %s gives %s', (stored, system, expected) => {
    expect(initialLanguage(stored, system)).toBe(expected);
  });
});
