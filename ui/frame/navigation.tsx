// The route state of the window and the operations the frame offers to every screen.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import {
  hashAfterSignIn,
  mergeWithPlaylistHash,
  navigationTarget,
  playlistHash,
  resolveLocation,
  type PageId,
  type Route,
} from './route';
import { isCompact, useCompact } from './useCompact';

interface MobileHeader {
  title: string;
  onBack: () => void;
  backLabel?: string;
}

export interface Frame {
  route: Route;
  compact: boolean;
  navigate(page: PageId): void;
  navigateToPlaylist(playlistId?: string): void;
  navigateClearPlaylistShare(playlistId?: string): void;
  navigateToMergeWithPlaylist(playlistId: string): void;
  // A screen's own header for the compact layout; null removes it.
  setMobileHeader(header: MobileHeader | null): void;
  mobileHeader: MobileHeader | null;
  drawerOpen: boolean;
  setDrawerOpen(open: boolean): void;
  closeDrawer(): void;
}

// Resolves the location, replacing retired or empty addresses in place (no history entry).
function readRoute(): Route {
  const { route, replaceHash } = resolveLocation(window.location, !isCompact());
  if (replaceHash !== undefined) {
    history.replaceState(history.state, '', `${window.location.pathname}${window.location.search}${replaceHash}`);
  }
  return route;
}

function setHash(hash: string): void {
  if (window.location.hash !== hash) window.location.hash = hash;
}

// Called by the session provider after signing in or registering (and when the start-up
// check finds a user on the sign-in page).
export function afterSignIn(): void {
  const hash = hashAfterSignIn(window.location);
  if (hash) setHash(hash);
}

export function afterSignOut(): void {
  setHash('#/login');
}

const FrameContext = createContext<Frame | null>(null);

export function useFrame(): Frame {
  const frame = useContext(FrameContext);
  if (!frame) throw new Error('useFrame outside the frame');
  return frame;
}

export function FrameProvider({ children }: { children: ReactNode }) {
  const compact = useCompact();
  const [resolved, setResolved] = useState<Route>(readRoute);
  // A playlist navigation in compact layout lands on an address without the id; the route
  // still carries it while that address stands.
  const [carried, setCarried] = useState<{ hash: string; playlistId: string } | null>(null);
  const [mobileHeader, setMobileHeader] = useState<MobileHeader | null>(null);
  const [drawerOpen, setDrawerOpen] = useState(false);

  const refresh = useCallback(() => setResolved(readRoute()), []);
  useEffect(() => {
    window.addEventListener('hashchange', refresh);
    window.addEventListener('popstate', refresh);
    return () => {
      window.removeEventListener('hashchange', refresh);
      window.removeEventListener('popstate', refresh);
    };
  }, [refresh]);
  // The playlist id depends on the layout width.
  useEffect(refresh, [compact, refresh]);

  const route = useMemo<Route>(
    () =>
      carried && carried.hash === window.location.hash ? { ...resolved, playlistId: carried.playlistId } : resolved,
    [resolved, carried],
  );

  const goToHash = useCallback(
    (hash: string) => {
      setHash(hash);
      refresh();
    },
    [refresh],
  );

  const navigate = useCallback(
    (page: PageId) => {
      const target = navigationTarget(page, window.location.pathname);
      if (target.kind === 'load') window.location.assign(target.url);
      else goToHash(target.hash);
    },
    [goToHash],
  );

  const navigateToPlaylist = useCallback(
    (playlistId?: string) => {
      const hash = playlistHash(playlistId, !compact, route.page);
      const id = playlistId?.trim();
      setCarried(id ? { hash, playlistId: id } : null);
      goToHash(hash);
    },
    [compact, route.page, goToHash],
  );

  // Every page change closes the drawer.
  useEffect(() => setDrawerOpen(false), [route.page]);

  const value = useMemo<Frame>(
    () => ({
      route,
      compact,
      navigate,
      navigateToPlaylist,
      navigateClearPlaylistShare: navigateToPlaylist,
      navigateToMergeWithPlaylist: (playlistId) => goToHash(mergeWithPlaylistHash(playlistId)),
      setMobileHeader,
      mobileHeader,
      drawerOpen,
      setDrawerOpen,
      closeDrawer: () => setDrawerOpen(false),
    }),
    [route, compact, navigate, navigateToPlaylist, goToHash, mobileHeader, drawerOpen],
  );
  return <FrameContext.Provider value={value}>{children}</FrameContext.Provider>;
}
