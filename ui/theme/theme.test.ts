// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { currentTheme, initialTheme, toggleTheme } from './theme';

describe('theme', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    [null, true, 'dark'],
    [null, false, 'light'],
    ['Dark', true, 'dark'], // not a stored theme: the system decides
    ['blue', false, 'light'],
  ] as const)('stored %s, system dark %s gives %s', (stored, prefersDark, expected) => {
    expect(initialTheme(stored, prefersDark)).toBe(expected);
  });

  it('toggles the attribute and stores the new theme', () => {
    document.documentElement.setAttribute('data-theme', 'dark');
    toggleTheme();
    expect(currentTheme()).toBe('light');
    expect(localStorage.getItem('theme')).toBe('light');
  });
});
