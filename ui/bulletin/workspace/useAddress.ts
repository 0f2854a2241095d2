// The workspace's view of the address: re-read on every history step and hash change, and
// changed with a new or a replaced history entry.
import { useCallback, useEffect, useState } from 'react';
import { readAddress, withParams, type WorkspaceAddress } from './address';

export function useAddress(): {
  address: WorkspaceAddress;
  change(changes: Record<string, string | null>, mode: 'push' | 'replace'): void;
} {
  const [hash, setHash] = useState(() => window.location.hash);
  useEffect(() => {
    const refresh = () => setHash(window.location.hash);
    window.addEventListener('hashchange', refresh);
    window.addEventListener('popstate', refresh);
    return () => {
      window.removeEventListener('hashchange', refresh);
      window.removeEventListener('popstate', refresh);
    };
  }, []);
  const change = useCallback((changes: Record<string, string | null>, mode: 'push' | 'replace') => {
    const next = withParams(window.location.hash, changes);
    if (next === window.location.hash) return;
    const url = `${window.location.pathname}${window.location.search}${next}`;
    if (mode === 'push') window.history.pushState(null, '', url);
    else window.history.replaceState(null, '', url);
    setHash(next);
  }, []);
  return { address: readAddress(hash), change };
}
