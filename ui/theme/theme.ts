// The colour theme lives in the root element's data-theme attribute; the style sheets key
// every colour off it. index.html sets it before the first paint with the same rule as
// initialTheme() below (inline, because no module has loaded at that point).
export type Theme = 'light' | 'dark';

const STORAGE_KEY = 'theme';

function isTheme(value: unknown): value is Theme {
  return value === 'light' || value === 'dark';
}

// The stored choice, else the system preference as it is at start (later changes of the
// system preference are deliberately not followed: the user's screen should not flip mid-service).
export function initialTheme(stored: string | null | undefined, systemPrefersDark: boolean): Theme {
  if (isTheme(stored)) return stored;
  return systemPrefersDark ? 'dark' : 'light';
}

type Listener = () => void;
const listeners = new Set<Listener>();

export function currentTheme(): Theme {
  const value = globalThis.document?.documentElement.getAttribute('data-theme');
  return isTheme(value) ? value : 'light';
}

function setTheme(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', theme);
  try {
    localStorage.setItem(STORAGE_KEY, theme);
  } catch {
    // storage blocked: the theme lasts for this session
  }
  for (const listener of listeners) listener();
}

export function toggleTheme(): void {
  setTheme(currentTheme() === 'dark' ? 'light' : 'dark');
}

export function subscribeTheme(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
