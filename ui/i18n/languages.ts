// The three interface languages, in the order the language selector offers them.
export const LANGUAGES = ['en', 'zh-CN', 'zh-TW'] as const;
export type Language = (typeof LANGUAGES)[number];

// Where the chosen language is kept (localStorage); the entry page reads it too.
export const LANGUAGE_STORAGE_KEY = 'locale';

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

// The stored choice wins; otherwise a Traditional Chinese system language gives Traditional
// Chinese and everything else Simplified Chinese. English is only ever chosen by the user,
// because most of the staff read Chinese first.
export function initialLanguage(
  stored: string | null | undefined,
  systemLanguage: string | null | undefined,
): Language {
  if (isLanguage(stored)) return stored;
  const system = (systemLanguage ?? '').toLowerCase();
  if (system === 'zh-tw' || system === 'zh-hk' || system === 'zh-mo' || system.includes('hant')) return 'zh-TW';
  return 'zh-CN';
}
