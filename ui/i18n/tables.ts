import type { MessageFragment, MessageTree } from './messages/fragment';
import { LANGUAGES, type Language } from './languages';

type MessageTables = Record<Language, MessageTree>;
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

export function buildTables(fragments: readonly MessageFragment[]): MessageTables {
  const tables = { en: {}, 'zh-CN': {}, 'zh-TW': {} } as MessageTables;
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

// Current language first, then Simplified Chinese (the fullest table), then the key itself.
export function translateIn(tables: MessageTables, language: Language, key: string, values?: MessageValues): string {
  const text = lookup(tables[language], key) ?? lookup(tables['zh-CN'], key) ?? key;
  return fillPlaceholders(text, values);
}

// Every key of a tree, as dotted paths; used by the table consistency check.
export function listKeys(tree: MessageTree, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([name, value]) =>
    isTree(value) ? listKeys(value, `${prefix}${name}.`) : [`${prefix}${name}`],
  );
}
