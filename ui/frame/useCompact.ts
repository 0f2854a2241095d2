import { useSyncExternalStore } from 'react';

const COMPACT_QUERY = '(max-width: 1100px)';

function query(): MediaQueryList | null {
  return typeof matchMedia === 'function' ? matchMedia(COMPACT_QUERY) : null;
}

function subscribe(listener: () => void): () => void {
  const list = query();
  list?.addEventListener('change', listener);
  return () => list?.removeEventListener('change', listener);
}

export function isCompact(): boolean {
  return query()?.matches ?? false;
}

// True while the window is at most 1100 CSS pixels wide.
export function useCompact(): boolean {
  return useSyncExternalStore(subscribe, isCompact, () => false);
}
