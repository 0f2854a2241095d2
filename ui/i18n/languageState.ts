import { initialLanguage, isLanguage, LANGUAGE_STORAGE_KEY as STORAGE_KEY, type Language } from './languages';
import { hasMessages, loadMessages } from './loadedTables';

// The current language lives outside React so plain modules can translate too; components
// subscribe to it through the hooks in index.ts.
type Listener = () => void;
const listeners = new Set<Listener>();

function readStored(): string | null {
  try {
    return globalThis.localStorage?.getItem(STORAGE_KEY) ?? null;
  } catch {
    return null; // storage blocked: the choice then lasts for this session only
  }
}

function store(language: Language): void {
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, language);
  } catch {
    // storage blocked or full: keep the language for this session
  }
}

let current: Language = initialLanguage(readStored(), globalThis.navigator?.language);

export function currentLanguage(): Language {
  return current;
}

export function applyDocumentLanguage(): void {
  if (typeof document !== 'undefined') document.documentElement.lang = current;
}

// The language last asked for: a table that arrives after the user chose yet another
// language does not switch the page.
let requested: Language = current;

function show(language: Language): void {
  if (language === current) return;
  current = language;
  applyDocumentLanguage();
  for (const listener of listeners) listener();
}

// Switches at once when the language's table is here, else as soon as it has arrived; a table
// that fails to arrive leaves the page in the language it shows.
export function setLanguage(language: Language): void {
  if (!isLanguage(language)) return;
  store(language);
  requested = language;
  if (hasMessages(language)) return show(language);
  loadMessages(language).then(
    () => requested === language && show(language),
    (error: unknown) => console.warn(`Could not load the ${language} texts`, error),
  );
}

export function subscribeLanguage(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
