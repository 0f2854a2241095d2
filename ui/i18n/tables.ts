import type { MessageFragment, MessageTree } from './messages/fragment';
import { LANGUAGES, type Language } from './languages';

// A page holds the table of its language only (others arrive when chosen); tests hold all three.
export type MessageTables = Partial<Record<Language, MessageTree>>;
export type MessageValues = Readonly<Record<string, string | number | undefined>>;

function isTree(value: string | MessageTree | undefined): value is MessageTree {
  return typeof value === 'object' && value !== null;
}

// Fragments may fill the same group with different keys, so groups merge recursively; a text
// given twice keeps the later one.
function mergeTrees(target: MessageTree, source: MessageTree): MessageTree {
  const merged: Record<string, string | MessageTree> = { ...target };
  for (const [name, value] of Object.entries(source)) {
    const existing = merged[name];
    merged[name] = isTree(existing) && isTree(value) ? mergeTrees(existing, value) : value;
  }
  return merged;
}

export function buildTables(fragments: readonly MessageFragment[]): Record<Language, MessageTree> {
  const tables: Record<Language, MessageTree> = { en: {}, 'zh-CN': {}, 'zh-TW': {} };
  for (const fragment of fragments) {
    for (const language of LANGUAGES) tables[language] = mergeTrees(tables[language], fragment[language]);
  }
  return tables;
}

// Walks the tree along the key; only a walk that ends at a text counts. Own properties only,
// so keys such as "toString" never reach the object prototype.
export function lookup(tree: MessageTree, key: string): string | undefined {
  let node: string | MessageTree | undefined = tree;
  for (const name of key.split('.')) {
    if (!isTree(node) || !Object.hasOwn(node, name)) return undefined;
    node = node[name];
  }
  return typeof node === 'string' ? node : undefined;
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

// A placeholder without a value stays as written, brackets included, so a missing value is
// visible instead of silently vanishing.
function fillPlaceholders(text: string, values?: MessageValues): string {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    const value = Object.hasOwn(values, name) ? values[name] : undefined;
    return value === undefined ? whole : String(value);
  });
}

// The table of one language as a page loads it: the Simplified Chinese texts (the fullest
// table) under the language's own, so a text missing from it needs no second table.
export function tableFor(fragments: readonly MessageFragment[], language: Language): MessageTree {
  const tables = buildTables(fragments);
  return language === 'zh-CN' ? tables['zh-CN'] : mergeTrees(tables['zh-CN'], tables[language]);
}

// Current language first, then Simplified Chinese (the fullest table), then the key itself.
export function translateIn(tables: MessageTables, language: Language, key: string, values?: MessageValues): string {
  const table = (name: Language) => tables[name] ?? {};
  const text = lookup(table(language), key) ?? lookup(table('zh-CN'), key) ?? key;
  return fillPlaceholders(text, values);
}

// Every key of a tree, as dotted paths; used by the table consistency check.
export function listKeys(tree: MessageTree, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([name, value]) =>
    isTree(value) ? listKeys(value, `${prefix}${name}.`) : [`${prefix}${name}`],
  );
}
