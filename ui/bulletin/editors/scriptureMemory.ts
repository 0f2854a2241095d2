// The last scripture chosen for a bulletin is remembered in local storage so a record whose
// book or reference was lost (an older client, a reset) can be filled again. Entries expire
// after 30 days; the service keeps its own copy, which wins for managers. A record opened
// without a scripture is given the sample reading by the record defaults before any editor sees
// it, so that sample counts as no choice: it is neither remembered (it would overwrite the real
// memory) nor kept when a remembered choice exists.
import { TEXT_DEFAULTS } from '../record';

export const SCRIPTURE_MEMORY_PREFIX = 'bulletin-scripture-pref:';
const SCRIPTURE_MEMORY_TTL_MS = 2_592_000_000;

export interface ScriptureChoice {
  readonly scriptureBook: string;
  readonly scriptureReference: string;
}

interface MemoryEntry extends ScriptureChoice {
  readonly bulletinId: string;
  readonly savedAt: string;
}

/** The storage calls this needs; local storage in the application, a map in tests. */
export interface KeyValueStore {
  readonly length: number;
  key(index: number): string | null;
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** A book and reference the user chose: both set, and not the sample the defaults fill in. */
export function isScriptureChoice(choice: Partial<ScriptureChoice> | null): choice is ScriptureChoice {
  const book = text(choice?.scriptureBook);
  const reference = text(choice?.scriptureReference);
  if (!book || !reference) return false;
  return book !== TEXT_DEFAULTS.scriptureBook || reference !== TEXT_DEFAULTS.scriptureReference;
}

export function rememberScripture(store: KeyValueStore, bulletinId: string, choice: ScriptureChoice, now: Date): void {
  if (!bulletinId || !isScriptureChoice(choice)) return;
  const entry: MemoryEntry = { bulletinId, ...choice, savedAt: now.toISOString() };
  try {
    store.setItem(SCRIPTURE_MEMORY_PREFIX + bulletinId, JSON.stringify(entry));
  } catch {
    // a full or refused store only costs the memory, never the edit
  }
}

function readEntry(raw: string | null): MemoryEntry | null {
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (!value || typeof value !== 'object') return null;
    const entry = value as Record<string, unknown>;
    return {
      bulletinId: text(entry.bulletinId),
      scriptureBook: text(entry.scriptureBook),
      scriptureReference: text(entry.scriptureReference),
      savedAt: text(entry.savedAt),
    };
  } catch {
    return null;
  }
}

/** Removes unreadable, empty and expired entries; run once when the workspace starts. */
export function pruneScriptureMemory(store: KeyValueStore, now: Date): void {
  const keys: string[] = [];
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i);
    if (key?.startsWith(SCRIPTURE_MEMORY_PREFIX)) keys.push(key);
  }
  for (const key of keys) {
    const entry = readEntry(store.getItem(key));
    const saved = entry ? Date.parse(entry.savedAt) : NaN;
    const stale =
      !entry ||
      (!entry.scriptureBook && !entry.scriptureReference) ||
      Number.isNaN(saved) ||
      now.getTime() - saved > SCRIPTURE_MEMORY_TTL_MS;
    if (stale) store.removeItem(key);
  }
}

export function recalledScripture(store: KeyValueStore, bulletinId: string): ScriptureChoice | null {
  const entry = readEntry(store.getItem(SCRIPTURE_MEMORY_PREFIX + bulletinId));
  return entry ? { scriptureBook: entry.scriptureBook, scriptureReference: entry.scriptureReference } : null;
}

/**
 * The choice to restore into a record without one of its own (see isScriptureChoice): the service's
 * preference (asked only for managers; null when it has none), else the local entry.
 * Only a choice with both values is used.
 */
export async function scriptureToRestore(
  store: KeyValueStore,
  bulletinId: string,
  canManage: boolean,
  fetchPreference: (bulletinId: string) => Promise<ScriptureChoice | null>,
): Promise<ScriptureChoice | null> {
  const complete = (choice: ScriptureChoice | null) =>
    isScriptureChoice(choice)
      ? { scriptureBook: text(choice.scriptureBook), scriptureReference: text(choice.scriptureReference) }
      : null;
  let remote: ScriptureChoice | null = null;
  if (canManage) {
    try {
      remote = complete(await fetchPreference(bulletinId));
    } catch {
      // an unreachable service falls back to what this machine remembers
    }
  }
  return remote ?? complete(recalledScripture(store, bulletinId));
}
