// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLanguage } from '../i18n';
import { SettingsScreen } from './SettingsScreen';
import { fakeUpdaterHost, offer, type FakeUpdaterOptions } from './testing';
import { UpdateBanner } from './UpdateBanner';

const API_KEY = 'pelorin.apiKey';
const DOWNLOAD_DIR = 'pelorin-download-dir';

beforeEach(() => setLanguage('en'));
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const button = (name: string | RegExp) => screen.getByRole('button', { name });

function mount(options: FakeUpdaterOptions = {}) {
  const host = fakeUpdaterHost(options);
  render(<SettingsScreen host={host} />);
  return host;
}

describe('API key', () => {
  it('stores the trimmed key, says "Saved" for two seconds, and a key of blanks removes it', async () => {
    vi.useFakeTimers();
    localStorage.setItem(API_KEY, 'old');
    localStorage.setItem('pelorin.apiBase', 'https://stale.example');
    mount({ isDesktop: false });
    expect(localStorage.getItem('pelorin.apiBase')).toBeNull();
    const field = screen.getByLabelText('Optional API Key');
    expect(field).toHaveProperty('value', 'old');

    fireEvent.change(field, { target: { value: '  k-123 ' } });
    fireEvent.click(button('Save'));
    expect(localStorage.getItem(API_KEY)).toBe('k-123');
    expect(screen.getByRole('status').textContent).toBe('Saved');
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.queryByRole('status')).toBeNull();

    fireEvent.change(field, { target: { value: '   ' } });
    fireEvent.click(button('Save'));
    expect(localStorage.getItem(API_KEY)).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('Saved');
  });

  it('"Reset to default" removes the key and empties the field', () => {
    localStorage.setItem(API_KEY, 'k');
    mount();
    fireEvent.click(button('Reset to default'));
    expect(localStorage.getItem(API_KEY)).toBeNull();
    expect(screen.getByLabelText('Optional API Key')).toHaveProperty('value', '');
  });

  it('shows only the address and the key outside the desktop host', () => {
    mount({ isDesktop: false });
    expect(screen.queryByText('Download folder')).toBeNull();
    expect(screen.queryByText('Version and updates')).toBeNull();
    expect(screen.getByLabelText('API Base URL')).toHaveProperty('readOnly', true);
  });
});

describe('download folder', () => {
  it('shows the default folder without offering to return to it; a cancelled dialog changes nothing', async () => {
    const host = mount();
    expect(await screen.findByText('/home/ann/Downloads')).toBeTruthy();
    expect(screen.getByText(/saved to your Downloads folder/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Use the Downloads folder' })).toBeNull();

    fireEvent.click(button('Change folder…'));
    await act(async () => undefined);
    expect(host.chooseFolder).toHaveBeenCalledWith('/home/ann/Downloads');
    expect(localStorage.getItem(DOWNLOAD_DIR)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('takes a chosen folder at once, returns to the default, and shows a failed reveal', async () => {
    const host = mount();
    host.chooseFolder.mockResolvedValueOnce('/srv/decks');
    fireEvent.click(button('Change folder…'));
    expect(await screen.findByText('/srv/decks')).toBeTruthy();
    expect(localStorage.getItem(DOWNLOAD_DIR)).toBe('/srv/decks');
    expect(screen.getByText('Downloaded PPTs and attachments are saved to this folder.')).toBeTruthy();

    host.reveal.mockRejectedValueOnce(new Error('no file manager'));
    fireEvent.click(button('Open folder'));
    expect((await screen.findByRole('alert')).textContent).toBe('no file manager');
    expect(host.reveal).toHaveBeenCalledWith('/srv/decks');

    fireEvent.click(button('Use the Downloads folder'));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(localStorage.getItem(DOWNLOAD_DIR)).toBeNull();
    expect(await screen.findByText('/home/ann/Downloads')).toBeTruthy();
  });

  it('shows a dash and cannot open a folder when none is known', async () => {
    const host = mount();
    host.defaultDownloadDir.mockRejectedValue(new Error('unknown'));
    cleanup();
    render(<SettingsScreen host={host} />);
    await act(async () => undefined);
    expect(button('Open folder')).toHaveProperty('disabled', true);
    expect(screen.getAllByText('—').length).toBeGreaterThan(0);
  });
});

// The host rejects with its code beside an English sentence.
const hostError = (code: string, message: string) => Object.assign(new Error(message), { code });

describe('update check', () => {
  const check = async () => {
    fireEvent.click(button('Check for updates'));
    await act(async () => undefined);
  };
  const statusText = () => [...document.querySelectorAll('[role=status], [role=alert]')].at(-1)?.textContent;

  it('shows the running version', async () => {
    mount({ version: '0.1.61' });
    expect(await screen.findByText('Current version: 0.1.61')).toBeTruthy();
  });

  it.each<[string, FakeUpdaterOptions, string]>([
    ['nothing newer', {}, 'You have the latest version.'],
    ['a failing check', { checkError: new Error('network_error') }, 'Could not check for updates: Network error'],
    [
      'a build without the updater',
      { checkError: hostError('updater_unavailable', 'this build of the application does not update itself') },
      'Development builds do not check for updates.',
    ],
    [
      'a package signed with another key',
      { offer: offer(), installError: hostError('bad_signature', 'the package was signed with another key') },
      'Could not check for updates: the downloaded update is not signed by us and was not installed',
    ],
    [
      'a host failure without a text of its own',
      { checkError: hostError('aborted', 'the update was cancelled') },
      'Could not check for updates: the update was cancelled',
    ],
  ])('with %s says so', async (_, options, text) => {
    mount(options);
    await check();
    expect(statusText()).toBe(text);
    expect(button('Check for updates')).toHaveProperty('disabled', false);
  });

  it('says "Checking…" and holds the button while the check runs', async () => {
    const host = mount();
    host.checkForUpdate.mockImplementation(() => new Promise(() => undefined));
    await check();
    expect(statusText()).toBe('Checking for updates…');
    expect(button('Check for updates')).toHaveProperty('disabled', true);
  });

  it('follows an update through downloading and installing to the restart', async () => {
    const host = mount({ offer: offer('0.2.0'), progress: [] });
    let finish = () => undefined as void;
    host.downloadAndInstallUpdate.mockImplementation(
      (onProgress) => new Promise<void>((done) => (finish = () => (onProgress({ event: 'Finished' }), done()))),
    );
    host.restart.mockImplementation(() => new Promise(() => undefined));
    await check();
    expect(statusText()).toBe('Downloading version 0.2.0. The app will restart when it finishes.');
    await act(async () => finish());
    expect(statusText()).toBe('Installing the update. The app will restart shortly.');
    expect(host.restart).toHaveBeenCalled();
  });

  it('opens the download page through the host', () => {
    const host = mount();
    fireEvent.click(button('Open the installer download page'));
    expect(host.openUrl).toHaveBeenCalledWith(expect.stringMatching(/^https:\/\//));
  });
});

describe('returning to the previous version', () => {
  const rollBack = async () => {
    fireEvent.click(button('Return to the previous version'));
    await act(async () => undefined);
  };

  it('is offered only when the host kept a previous version', async () => {
    mount({ previous: null });
    await act(async () => undefined);
    expect(screen.queryByRole('button', { name: 'Return to the previous version' })).toBeNull();
  });

  it('asks first, switches back and restarts', async () => {
    const host = mount({ previous: '0.1.60' });
    expect(await screen.findByText('Previous version: 0.1.60')).toBeTruthy();
    const confirm = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
    vi.stubGlobal('confirm', confirm);
    await rollBack();
    expect(host.returnToPreviousVersion).not.toHaveBeenCalled();
    host.restart.mockImplementation(() => new Promise(() => undefined));
    await rollBack();
    expect(confirm).toHaveBeenLastCalledWith(expect.stringContaining('Return to version 0.1.60?'));
    expect(host.returnToPreviousVersion).toHaveBeenCalled();
    expect(host.restart).toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toBe('Returning to version 0.1.60. The app will restart shortly.');
  });

  it('shows why it could not, and does not restart', async () => {
    const host = mount({
      previous: '0.1.60',
      rollbackError: hostError('install_failed', '/home/ann/.local/share/pelorin/current: Read-only file system'),
    });
    await screen.findByText('Previous version: 0.1.60');
    vi.stubGlobal('confirm', () => true);
    await rollBack();
    expect(screen.getByRole('alert').textContent).toBe(
      'Could not return to the previous version: the update could not be installed; this version stays in use',
    );
    expect(host.restart).not.toHaveBeenCalled();
  });
});

describe('update banner', () => {
  it('shows a failed install for eight seconds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const host = fakeUpdaterHost({ offer: offer('0.2.0'), progress: [], installError: new Error('bad_signature') });
    let fail = () => undefined as void;
    host.downloadAndInstallUpdate.mockImplementation(
      () => new Promise<void>((_, reject) => (fail = () => reject(new Error('bad_signature')))),
    );
    render(<UpdateBanner host={host} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('status').textContent).toBe(
      'Downloading version 0.2.0. The app will restart when it finishes.',
    );
    await act(async () => fail());
    expect(screen.getByRole('status').textContent).toBe(
      'The automatic update did not finish. You can keep using this version.',
    );
    await act(() => vi.advanceTimersByTimeAsync(7999));
    expect(screen.queryByRole('status')).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByRole('status')).toBeNull();
  });
});
