import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeUpdaterHost, offer } from './testing';
import { inServiceHold, installNow, manualCheck, startAutomaticUpdates } from './updates';
import { UPDATE_INTERVAL_MS } from './updateConfig';

describe('install procedure', () => {
  it('installs nothing when no update is offered, or outside the host', async () => {
    for (const host of [fakeUpdaterHost(), fakeUpdaterHost({ offer: offer(), isDesktop: false })]) {
      const onPhase = vi.fn();
      expect(await installNow(host, onPhase)).toBe(false);
      expect(onPhase).not.toHaveBeenCalled();
      expect(host.downloadAndInstallUpdate).not.toHaveBeenCalled();
      expect(host.restart).not.toHaveBeenCalled();
    }
  });

  it('reports downloading, then installing on the first Finished, then restarts', async () => {
    const host = fakeUpdaterHost({
      offer: offer('0.2.0'),
      progress: [
        { event: 'Started' },
        { event: 'Progress', chunkLength: 10 },
        { event: 'Finished' },
        { event: 'Finished' },
      ],
    });
    const phases: string[] = [];
    host.restart.mockImplementation(async () => void phases.push('restart'));
    expect(await installNow(host, (phase, version) => phases.push(`${phase} ${version}`))).toBe(true);
    expect(phases).toEqual(['downloading 0.2.0', 'installing 0.2.0', 'restart']);
  });

  it('does not restart when the install fails', async () => {
    const host = fakeUpdaterHost({
      offer: offer(),
      progress: [{ event: 'Started' }],
      installError: new Error('bad_signature'),
    });
    await expect(installNow(host, () => undefined)).rejects.toThrow('bad_signature');
    expect(host.restart).not.toHaveBeenCalled();
  });
});

describe('manual check', () => {
  it.each([
    ['outside the host', fakeUpdaterHost({ isDesktop: false }), 'unsupported'],
    ['with nothing newer', fakeUpdaterHost(), 'latest'],
  ])('%s reports %s', async (_, host, result) => {
    expect(await manualCheck(host, () => undefined)).toBe(result);
  });

  it('reports a build without the updater as unsupported', async () => {
    const unavailable = Object.assign(new Error('no updater'), { code: 'updater_unavailable' });
    expect(await manualCheck(fakeUpdaterHost({ checkError: unavailable }), () => undefined)).toBe('unsupported');
  });

  it('fails with the error of the check', async () => {
    await expect(
      manualCheck(fakeUpdaterHost({ checkError: new Error('network_error') }), () => undefined),
    ).rejects.toThrow('network_error');
  });
});

describe('service hold', () => {
  it.each([
    [new Date(2026, 11, 12, 17, 59), false], // Saturday
    [new Date(2026, 11, 12, 18, 0), true],
    [new Date(2026, 11, 13, 0, 30), true], // Sunday
    [new Date(2026, 11, 13, 13, 59), true],
    [new Date(2026, 11, 13, 14, 0), false],
    [new Date(2026, 11, 9, 10, 0), false], // Wednesday
  ])('%s held back: %s', (at, held) => {
    expect(inServiceHold(at)).toBe(held);
  });
});

describe('automatic updates', () => {
  const wednesday = new Date(2026, 11, 9, 10, 0);
  beforeEach(() => vi.useFakeTimers({ now: wednesday, toFake: ['setInterval', 'clearInterval', 'Date'] }));
  afterEach(() => vi.useRealTimers());

  const settle = () => vi.advanceTimersByTimeAsync(0);
  const nextHour = () => vi.advanceTimersByTimeAsync(UPDATE_INTERVAL_MS);

  it('tries at once and every hour while nothing is offered', async () => {
    const host = fakeUpdaterHost();
    const stop = startAutomaticUpdates(host, vi.fn(), vi.fn());
    await settle();
    await nextHour();
    await nextHour();
    expect(host.checkForUpdate).toHaveBeenCalledTimes(3);
    stop();
    await nextHour();
    expect(host.checkForUpdate).toHaveBeenCalledTimes(3);
  });

  it('does nothing while a slideshow window is open, and installs once it is closed', async () => {
    const windows = ['main', 'bulletin-slideshow-projector'];
    const host = fakeUpdaterHost({ offer: offer(), windows });
    const onPhase = vi.fn();
    startAutomaticUpdates(host, onPhase, vi.fn());
    await settle();
    expect(host.checkForUpdate).not.toHaveBeenCalled();
    windows.pop();
    await nextHour();
    expect(onPhase.mock.calls).toEqual([
      ['downloading', '0.1.62'],
      ['installing', '0.1.62'],
    ]);
    expect(host.restart).toHaveBeenCalled();
  });

  it('runs only in the main window; a window list that fails does not hold it back', async () => {
    const projector = fakeUpdaterHost({ label: 'bulletin-slideshow-projector' });
    startAutomaticUpdates(projector, vi.fn(), vi.fn());
    const noList = fakeUpdaterHost({ windows: new Error('forbidden') });
    startAutomaticUpdates(noList, vi.fn(), vi.fn());
    await settle();
    expect(projector.checkForUpdate).not.toHaveBeenCalled();
    expect(noList.checkForUpdate).toHaveBeenCalled();
  });

  it('holds back from Saturday evening to Sunday afternoon', async () => {
    vi.setSystemTime(new Date(2026, 11, 12, 19, 0));
    const host = fakeUpdaterHost();
    startAutomaticUpdates(host, vi.fn(), vi.fn());
    await settle();
    for (let hour = 0; hour < 19; hour++) await nextHour(); // Sunday 14:00
    expect(host.checkForUpdate).toHaveBeenCalledTimes(1);
  });

  it('stays silent when the check fails and reports a failure after a phase', async () => {
    const failedCheck = fakeUpdaterHost({ checkError: new Error('network_error') });
    const silent = vi.fn();
    startAutomaticUpdates(failedCheck, vi.fn(), silent);
    const failedInstall = fakeUpdaterHost({ offer: offer(), progress: [], installError: new Error('bad_signature') });
    const reported = vi.fn();
    startAutomaticUpdates(failedInstall, vi.fn(), reported);
    await settle();
    expect(silent).not.toHaveBeenCalled();
    expect(reported).toHaveBeenCalledWith(new Error('bad_signature'));
  });

  it('starts no loop outside the host', async () => {
    const host = fakeUpdaterHost({ isDesktop: false });
    startAutomaticUpdates(host, vi.fn(), vi.fn());
    await settle();
    await nextHour();
    expect(host.windowLabels).not.toHaveBeenCalled();
    expect(host.checkForUpdate).not.toHaveBeenCalled();
  });

  it('skips an hour while the previous attempt still runs', async () => {
    const host = fakeUpdaterHost();
    host.checkForUpdate.mockImplementation(() => new Promise(() => undefined));
    startAutomaticUpdates(host, vi.fn(), vi.fn());
    await settle();
    await nextHour();
    expect(host.checkForUpdate).toHaveBeenCalledTimes(1);
  });
});
