// The interface's half of application updates: the install procedure over the host's
// updater, the manual check of the settings screen and the automatic hourly loop.
import { UPDATER_UNAVAILABLE, type Host } from '../api';
import { SERVICE_HOLD, UPDATE_INTERVAL_MS } from './updateConfig';

export type UpdatePhase = 'downloading' | 'installing';
export type PhaseCallback = (phase: UpdatePhase, version: string) => void;

const MAIN_WINDOW = 'main';

export async function runningVersion(host: Host): Promise<string> {
  if (!host.isDesktop) return '';
  try {
    return await host.appVersion();
  } catch {
    return '';
  }
}

// True when an update was installed (the host then restarts into it); false when there was
// none or outside the host. Failures of the check or of the install are passed on.
export async function installNow(host: Host, onPhase: PhaseCallback): Promise<boolean> {
  if (!host.isDesktop) return false;
  const offer = await host.checkForUpdate();
  if (!offer) return false;
  onPhase('downloading', offer.version);
  let finished = false;
  await host.downloadAndInstallUpdate((progress) => {
    if (progress.event !== 'Finished' || finished) return;
    finished = true;
    onPhase('installing', offer.version);
  });
  await host.restart();
  return true;
}

export type ManualCheckResult = 'latest' | 'unsupported';

// A host built without the updater's key (a development build) says so as `unsupported`.
export async function manualCheck(host: Host, onPhase: PhaseCallback): Promise<ManualCheckResult> {
  if (!host.isDesktop) return 'unsupported';
  try {
    await installNow(host, onPhase);
  } catch (error) {
    if (isUpdaterUnavailable(error)) return 'unsupported';
    throw error;
  }
  return 'latest';
}

// The version kept from before the last update; null where there is none or no updater.
export async function previousVersion(host: Host): Promise<string | null> {
  if (!host.isDesktop) return null;
  try {
    return await host.previousUpdateVersion();
  } catch {
    return null;
  }
}

// Switches back to the previous version and restarts into it.
export async function returnToPrevious(host: Host): Promise<void> {
  await host.returnToPreviousVersion();
  await host.restart();
}

export function isUpdaterUnavailable(error: unknown): boolean {
  return (error as { code?: unknown } | null)?.code === UPDATER_UNAVAILABLE;
}

// Minutes since Sunday 00:00, so the hold can wrap over the week's end.
const weekMinute = (day: number, hour: number, minute = 0) => (day * 24 + hour) * 60 + minute;

export function inServiceHold(now: Date): boolean {
  const at = weekMinute(now.getDay(), now.getHours(), now.getMinutes());
  const from = weekMinute(SERVICE_HOLD.from.day, SERVICE_HOLD.from.hour);
  const until = weekMinute(SERVICE_HOLD.until.day, SERVICE_HOLD.until.hour);
  return from <= until ? at >= from && at < until : at >= from || at < until;
}

// Only the main window updates, and never while a slideshow window is open. A window list
// the host cannot give does not hold the update back.
async function onlyMainWindowOpen(host: Host): Promise<boolean> {
  if (host.currentWindow().label !== MAIN_WINDOW) return false;
  try {
    const labels = await host.windowLabels();
    return labels.every((label) => label === MAIN_WINDOW);
  } catch {
    return true;
  }
}

export interface LoopClock {
  now(): Date;
  every(ms: number, tick: () => void): () => void;
}

const realClock: LoopClock = {
  now: () => new Date(),
  every: (ms, tick) => {
    const id = setInterval(tick, ms);
    return () => clearInterval(id);
  },
};

// Starts the hourly loop (an attempt at once, then every hour) and returns the function that
// stops it. Failures before any phase (the check itself) stay silent: the next hour tries again.
export function startAutomaticUpdates(
  host: Host,
  onPhase: PhaseCallback,
  onFailure: (error: unknown) => void,
  clock: LoopClock = realClock,
): () => void {
  if (!host.isDesktop) return () => undefined;
  let stopped = false;
  let running = false;

  async function attempt(): Promise<void> {
    if (stopped || running || inServiceHold(clock.now())) return;
    running = true;
    let phaseReported = false;
    try {
      if (!(await onlyMainWindowOpen(host)) || stopped) return;
      await installNow(host, (phase, version) => {
        phaseReported = true;
        if (!stopped) onPhase(phase, version);
      });
    } catch (error) {
      if (phaseReported && !stopped) onFailure(error);
    } finally {
      running = false;
    }
  }

  const stopTimer = clock.every(UPDATE_INTERVAL_MS, () => void attempt());
  void attempt();
  return () => {
    stopped = true;
    stopTimer();
  };
}
