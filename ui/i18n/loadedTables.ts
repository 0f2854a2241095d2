// The message tables the page holds. Each language's table is a chunk of its own, built from
// the fragments in ./messages with the Simplified Chinese texts under it (scripts/messageTables):
// a page loads the one it shows, and another only when the user switches to it.
import type { MessageTree } from './messages/fragment';
import type { MessageTables } from './tables';
import type { Language } from './languages';

type TableModule = Promise<{ default: MessageTree }>;

const loaders: Readonly<Record<Language, () => TableModule>> = {
  en: () => import('virtual:pelorin-messages/en'),
  'zh-CN': () => import('virtual:pelorin-messages/zh-CN'),
  'zh-TW': () => import('virtual:pelorin-messages/zh-TW'),
};

export const loadedTables: MessageTables = {};

export function hasMessages(language: Language): boolean {
  return loadedTables[language] !== undefined;
}

// Tests install every table at once (./testing.ts) instead of loading them.
export function installMessages(language: Language, table: MessageTree): void {
  loadedTables[language] = table;
}

export async function loadMessages(language: Language): Promise<void> {
  if (hasMessages(language)) return;
  const { default: table } = await loaders[language]();
  loadedTables[language] ??= table;
}
