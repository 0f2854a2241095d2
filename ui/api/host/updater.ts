// The error both host halves give when there is no updater to ask: always in a browser, and
// inside a host built without one.
export const UPDATER_UNAVAILABLE = 'updater_unavailable';

export function updaterUnavailable(): Error {
  return Object.assign(new Error(UPDATER_UNAVAILABLE), { code: UPDATER_UNAVAILABLE });
}

// A host that does not know the updater's commands answers "unknown command".
export function asUpdaterError(error: unknown): unknown {
  const code = (error as { code?: unknown } | null)?.code;
  return code === 'unknown_command' ? updaterUnavailable() : error;
}
