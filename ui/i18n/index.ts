// Message lookup and the interface language. Every visible text goes through translate().
import { useCallback, useSyncExternalStore } from 'react';
import { loadedTables as tables } from './loadedTables';
import { translateIn, type MessageValues } from './tables';
import { currentLanguage, subscribeLanguage } from './languageState';
import type { MessageKey } from './keys';
import type { Language } from './languages';

export { LANGUAGES, isLanguage, type Language } from './languages';
export { setLanguage, applyDocumentLanguage, currentLanguage } from './languageState';
export { loadMessages } from './loadedTables';
export type { MessageKey, StaticMessageKey } from './keys';
export type { MessageValues } from './tables';

// The text of a key in the current language, with {name} placeholders filled from values.
// A caller that must know whether a key exists compares the result with the key.
export function translate(key: MessageKey, values?: MessageValues): string {
  return translateIn(tables, currentLanguage(), key, values);
}

export type Translate = typeof translate;

// The text of a key in a given language, whatever the interface shows now (that language's
// table must have been loaded; else the Simplified Chinese text or the key).
export function translateTo(language: Language, key: MessageKey, values?: MessageValues): string {
  return translateIn(tables, language, key, values);
}

// The current language; the component re-renders when it changes.
export function useLanguage(): Language {
  return useSyncExternalStore(subscribeLanguage, currentLanguage, currentLanguage);
}

// translate() bound to the current language. The function changes identity with the language,
// so memoised texts that depend on it are recomputed.
export function useTranslate(): Translate {
  const language = useLanguage();
  return useCallback<Translate>((key, values) => translateIn(tables, language, key, values), [language]);
}

// Language names as the selector shows them (each in its own language).
export const LANGUAGE_NAME_KEYS: Readonly<Record<Language, MessageKey>> = {
  en: 'nav.langEn',
  'zh-CN': 'nav.langZhCN',
  'zh-TW': 'nav.langZhTW',
};
