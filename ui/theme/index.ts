import { useSyncExternalStore } from 'react';
import { currentTheme, subscribeTheme, type Theme } from './theme';

export { toggleTheme } from './theme';

// The current theme; the component re-renders when it changes.
export function useTheme(): Theme {
  return useSyncExternalStore(subscribeTheme, currentTheme, currentTheme);
}

// The style sheet of the screens that load later (forms, lists, cards); fetched when the
// browser is idle so it never delays the first screen.
export function loadScreenStyles(): Promise<unknown> {
  return import('./screens.css');
}

// The shipped font families; text uses system fonts until they arrive.
export function loadFonts(): Promise<unknown> {
  return import('./fonts');
}
