import { vi } from 'vitest';
import type { Host, UpdateOffer, UpdateProgress } from '../api';

export interface FakeUpdaterOptions {
  offer?: UpdateOffer | null;
  checkError?: Error;
  installError?: Error;
  // Progress the host reports before the install completes (or fails).
  progress?: UpdateProgress[];
  windows?: string[] | Error;
  label?: string;
  version?: string;
  isDesktop?: boolean;
  previous?: string | null;
  rollbackError?: Error;
}

export const offer = (version = '0.1.62'): UpdateOffer => ({ version, currentVersion: '0.1.61' });

// A host with just the operations the updates and the settings screen use.
export function fakeUpdaterHost(options: FakeUpdaterOptions = {}) {
  const { windows = ['main'], label = 'main', progress = [{ event: 'Started' }, { event: 'Finished' }] } = options;
  const host = {
    isDesktop: options.isDesktop ?? true,
    appVersion: vi.fn(async () => options.version ?? '0.1.61'),
    checkForUpdate: vi.fn(async () => {
      if (options.checkError) throw options.checkError;
      return options.offer ?? null;
    }),
    downloadAndInstallUpdate: vi.fn(async (onProgress: (p: UpdateProgress) => void) => {
      progress.forEach(onProgress);
      if (options.installError) throw options.installError;
    }),
    restart: vi.fn(async () => undefined),
    previousUpdateVersion: vi.fn(async () => options.previous ?? null),
    returnToPreviousVersion: vi.fn(async () => {
      if (options.rollbackError) throw options.rollbackError;
      return options.previous ?? '';
    }),
    currentWindow: () => ({ label }),
    windowLabels: vi.fn(async () => {
      if (windows instanceof Error) throw windows;
      return windows;
    }),
    defaultDownloadDir: vi.fn(async () => '/home/ann/Downloads'),
    chooseFolder: vi.fn(async (): Promise<string | null> => null),
    reveal: vi.fn(async () => undefined),
    openUrl: vi.fn(async () => undefined),
  };
  return host as typeof host & Host;
}
