import { describe, expect, it } from 'vitest';
import { buildTables, listKeys, lookup, tableFor, translateIn } from './tables';
import { fragments } from './messages';
import { defineMessages } from './messages/fragment';

const fixtureFragments = [
  defineMessages({
    en: { bulletin: { pastorInviteSent: 'Invitation sent to {email}', count: '{n} of {total}' }, only: { en: 'E' } },
    'zh-CN': {
      bulletin: { pastorInviteSent: '已发送邀请至 {email}', count: '{n}/{total}', worshipAdminEditHint: '仅简体' },
      only: { cn: '简' },
    },
    'zh-TW': { bulletin: { pastorInviteSent: '已傳送邀請至 {email}', count: '{n}/{total}' } },
  }),
  // A second fragment filling the same group must not wipe the first one's keys.
  defineMessages({ en: { bulletin: { more: 'More' } }, 'zh-CN': { bulletin: { more: '更多' } }, 'zh-TW': {} }),
];
const fixture = buildTables(fixtureFragments);

describe('translateIn', () => {
  it.each([
    ['en', 'bulletin.pastorInviteSent', undefined, 'Invitation sent to {email}'],
    ['en', 'bulletin.pastorInviteSent', { email: 'a@b.org' }, 'Invitation sent to a@b.org'],
    ['en', 'bulletin.count', { n: 2 }, '2 of {total}'], // a missing value keeps its placeholder
    ['en', 'bulletin.count', { n: 0, total: 3 }, '0 of 3'],
    ['en', 'bulletin.worshipAdminEditHint', undefined, '仅简体'], // falls back to Simplified Chinese
    ['zh-TW', 'bulletin.more', undefined, '更多'],
    ['en', 'bulletin.more', undefined, 'More'],
    ['en', 'missing.key', { x: 1 }, 'missing.key'], // then to the key itself
    ['en', 'bulletin', undefined, 'bulletin'], // a group is not a text
    ['en', 'bulletin.pastorInviteSent.deeper', undefined, 'bulletin.pastorInviteSent.deeper'],
    ['en', 'toString', undefined, 'toString'], // never walks into the object prototype
    ['zh-CN', 'only.en', undefined, 'only.en'], // no fallback to English
  ] as const)('%s %s %j', (language, key, values, expected) => {
    expect(translateIn(fixture, language, key, values)).toBe(expected);
  });

  it('finds the same texts in the one table a page loads as in all three', () => {
    // A page showing English or Traditional Chinese holds no Simplified Chinese table.
    const source = [...fixtureFragments];
    for (const language of ['en', 'zh-CN', 'zh-TW'] as const) {
      const alone = { [language]: tableFor(source, language) };
      for (const key of ['bulletin.pastorInviteSent', 'bulletin.worshipAdminEditHint', 'bulletin.more', 'only.en'])
        expect(translateIn(alone, language, key), `${language} ${key}`).toBe(translateIn(fixture, language, key));
    }
  });

  it('inserts a value containing placeholder syntax literally', () => {
    expect(translateIn(fixture, 'en', 'bulletin.count', { n: '{total}', total: 5 })).toBe('{total} of 5');
  });
});

describe('the application message tables', () => {
  const tables = buildTables(fragments);
  const en = listKeys(tables.en);
  const cn = listKeys(tables['zh-CN']);
  const tw = listKeys(tables['zh-TW']);

  it('hold the same keys in all three languages', () => {
    expect([...cn].sort()).toEqual([...en].sort());
    expect([...tw].sort()).toEqual([...en].sort());
  });

  it('use the same placeholders in every translation, and no empty texts', () => {
    const names = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();
    for (const key of en) {
      const english = lookup(tables.en, key)!;
      expect(english.trim(), key).not.toBe('');
      for (const language of ['zh-CN', 'zh-TW'] as const) {
        const text = lookup(tables[language], key)!;
        expect(text.trim(), `${language} ${key}`).not.toBe('');
        expect(names(text), `${language} ${key}`).toEqual(names(english));
      }
    }
  });

  it('take each text from one fragment only, so none is silently replaced by another', () => {
    const owner = new Map<string, number>();
    const twice: string[] = [];
    fragments.forEach((fragment, index) => {
      for (const language of ['en', 'zh-CN', 'zh-TW'] as const) {
        for (const key of listKeys(fragment[language])) {
          const id = `${language} ${key}`;
          if (owner.has(id) && owner.get(id) !== index) twice.push(id);
          owner.set(id, index);
        }
      }
    });
    expect(twice).toEqual([]);
  });
});
