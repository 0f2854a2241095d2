// Screens arrive with their own code on first use. A screen whose code is already here draws
// at once: a lazy component suspends on its first drawing even then, and a suspended first
// screen shows "Loading…" and is revealed only after React's pause between a fallback and
// its content (some 300 ms) — time a user sees before the first form is usable.
import { lazy, type ComponentType } from 'react';
import { chooseScreen, type ScreenChoice } from './access';
import { resolveLocation, type Route } from './route';
import type { ScreenRegistry } from './screenProps';
import { isCompact } from './useCompact';

export type LazyScreen<P> = ComponentType<P> & { preload(): Promise<unknown> };

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- props are the screen's own
export function lazyScreen<P extends Record<string, any> = Record<string, never>>(
  load: () => Promise<{ default: ComponentType<P> }>,
): LazyScreen<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<{ default: ComponentType<P> }> | undefined;
  const preload = () =>
    (loading ??= load().then((module) => {
      loaded = module.default;
      return module;
    }));
  const Pending = lazy(preload);
  const Screen = (props: P) => {
    const Drawn = loaded ?? Pending;
    return <Drawn {...props} />;
  };
  return Object.assign(Screen, { preload });
}

// The registry entry that draws a choice; null while the session is still being checked.
function registryKey(choice: ScreenChoice): keyof ScreenRegistry | null {
  switch (choice.kind) {
    case 'loading':
      return null;
    case 'auth':
      return 'auth';
    case 'invite':
      return choice.page;
    case 'worship-songs':
      return 'worship-songs';
    case 'slideshow':
      return choice.view === 'presenter' ? 'slideshow-presenter' : 'slideshow-projector';
    case 'framed':
      return choice.screen;
  }
}

// The screen a window opens with: what the address shows signed out, or with a stored session
// the page the sign-in form would give way to.
export function firstScreenKey(route: Route, storedSession: boolean): keyof ScreenRegistry | null {
  const signedOut = chooseScreen(route, { user: null, loading: false });
  if (storedSession && signedOut.kind === 'auth' && signedOut.mode === 'login')
    return route.page === 'admin' || route.page === 'settings' ? route.page : 'bulletin';
  return registryKey(signedOut);
}

// Fetches the code of the first screen so its first drawing needs no fallback. Never fails: a
// screen that cannot load reports it when drawn.
export function preloadFirstScreen(screens: ScreenRegistry, storedSession: boolean): Promise<void> {
  const key = firstScreenKey(resolveLocation(window.location, !isCompact()).route, storedSession);
  const screen: Partial<LazyScreen<never>> | undefined = key ? screens[key] : undefined;
  return Promise.resolve(screen?.preload?.()).then(
    () => undefined,
    () => undefined,
  );
}
