import type { Language } from '../i18n';

const LOCALES: Record<Language, string> = { en: 'en-US', 'zh-CN': 'zh-CN', 'zh-TW': 'zh-TW' };

// A time in the local format of the language, date and time; an invalid time unchanged.
export function formatTime(text: string, language: Language): string {
  const time = Date.parse(text);
  if (!text || Number.isNaN(time)) return text;
  return new Date(time).toLocaleString(LOCALES[language]);
}
