import { afterEach, describe, expect, it, vi } from 'vitest';
import { currentLanguage, setLanguage, translate } from '.';
import { installMessages, loadedTables } from './loadedTables';
import { fragments } from './messages';
import { tableFor } from './tables';

afterEach(() => {
  vi.restoreAllMocks();
  for (const language of ['en', 'zh-CN', 'zh-TW'] as const) installMessages(language, tableFor(fragments, language));
});

describe('setLanguage', () => {
  it('switches once the table has arrived, and ends in the language chosen last', async () => {
    setLanguage('zh-CN');
    delete loadedTables.en;
    delete loadedTables['zh-TW'];
    setLanguage('en');
    expect(currentLanguage()).toBe('zh-CN'); // nothing in English to show yet
    setLanguage('zh-TW');
    await vi.waitFor(() => expect(currentLanguage()).toBe('zh-TW'), { timeout: 15_000 });
    await vi.waitFor(() => expect(loadedTables.en).toBeDefined());
    await new Promise((done) => setTimeout(done, 0));
    // Whichever table arrives last, the page stays in the language chosen last.
    expect(currentLanguage()).toBe('zh-TW');
    expect(translate('auth.loginTab')).toBe('登入');
  });
});
