// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { setLanguage } from '../../i18n';
import type { ThemeOptionsAccess } from './context';
import { fakeWorkspace } from './testing';
import { HolidayEditor } from './ThemeEditors';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
setLanguage('en');

function setUp(chosen: string) {
  const ws = fakeWorkspace({ holidayCelebration: chosen });
  const calls: string[] = [];
  const themeOptions: ThemeOptionsAccess = {
    templates: new Map([['custom_lantern1', 'own']]),
    ownBlob: (key) => (key === 'custom_lantern1' ? 'own' : undefined),
    add: async () => 'custom_new001',
    rename: async () => undefined,
    remove: async (key) => void calls.push(`remove ${key}`),
    replace: async (_kind, key) => void calls.push(`replace ${key}`),
    restore: async () => undefined,
    download: async () => true,
  };
  const editing = () => ({
    ...ws.editing(),
    themeOptions,
    holidayOptions: [{ key: 'custom_lantern1', title: 'Lanterns' }],
  });
  const view = render(<HolidayEditor editing={editing()} />);
  return { ws, calls, rerender: () => view.rerender(<HolidayEditor editing={editing()} />) };
}

describe('template manager', { timeout: 30_000 }, () => {
  it('deleting this week’s choice sets the choice to none', async () => {
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    const { ws, calls } = setUp('custom_lantern1');
    fireEvent.click(screen.getByRole('button', { name: 'Edit templates' }));
    expect((screen.getByTestId('theme-option-pick') as HTMLSelectElement).value).toBe('custom_lantern1');
    // Its entry equals its own upload: the original, with nothing to restore.
    expect(screen.getByText('Using the original version.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Restore original' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Delete template' }));
    await waitFor(() => expect(calls).toEqual(['remove custom_lantern1']));
    expect(confirm).toHaveBeenCalledWith('Delete “Lanterns”? Bulletins that chose it will go back to none.');
    expect(ws.record().holidayCelebration).toBe('');
  });

  it('replacing another option’s template leaves the record alone', async () => {
    const { ws, calls } = setUp('christmas');
    const before = ws.record();
    fireEvent.click(screen.getByRole('button', { name: 'Edit templates' }));
    fireEvent.change(screen.getByTestId('theme-option-pick'), { target: { value: 'easter' } });
    const file = new File(['x'], 'easter.pptx');
    fireEvent.change(screen.getByTestId('theme-option-replace-file'), { target: { files: [file] } });
    await waitFor(() =>
      expect(screen.getByText('“Easter” updated. Every week that picks it will use the new version.')).toBeTruthy(),
    );
    expect(calls).toEqual(['replace easter']);
    expect(ws.record()).toBe(before);
  });
});
