import { initialLanguage, isLanguage, type Language } from './languages';

// The current language lives outside React so plain modules can translate too; components
// subscribe to it through the hooks in index.ts.
const STORAGE_KEY = 'locale';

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

export function setLanguage(language: Language): void {
  if (!isLanguage(language)) return;
  store(language);
  if (language === current) return;
  current = language;
  applyDocumentLanguage();
  for (const listener of listeners) listener();
}

export function subscribeLanguage(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
