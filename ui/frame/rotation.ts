import { useEffect } from 'react';

const FIRST_DELAY_MS = 2500;
const INTERVAL_MS = 1_800_000;

// Runs `refresh` 2500 ms after `active` turns true and then every 30 minutes, skipping runs
// while the document is hidden; stops as soon as `active` turns false.
export function usePeriodicRefresh(active: boolean, refresh: (() => unknown) | null): void {
  useEffect(() => {
    if (!active || !refresh) return;
    const run = () => {
      if (document.visibilityState !== 'hidden') void refresh();
    };
    let interval: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      run();
      interval = setInterval(run, INTERVAL_MS);
    }, FIRST_DELAY_MS);
    return () => {
      clearTimeout(first);
      clearInterval(interval);
    };
  }, [active, refresh]);
}
