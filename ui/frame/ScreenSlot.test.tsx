// @vitest-environment happy-dom
import { render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { setLanguage } from '../i18n';
import { ScreenSlot } from './ScreenSlot';

function Broken(): never {
  throw new Error('chunk failed');
}

it('replaces a screen that fails with an error line and still takes the splash away', () => {
  setLanguage('en');
  document.body.innerHTML = '<div id="boot-splash" aria-busy="true"></div>';
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  render(
    <ScreenSlot>
      <Broken />
    </ScreenSlot>,
  );
  expect(screen.getByRole('alert').textContent).toContain('This screen could not be loaded.');
  expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
  expect(document.getElementById('boot-splash')?.getAttribute('aria-busy')).toBe('false');
});
