// The one list of screens: each is loaded on first use (its code and styles arrive with it).
// To plug a screen in, replace its loader with one line such as
//   settings: lazy(() => import('../settings').then((m) => ({ default: m.SettingsScreen }))),
import { lazy, type ComponentType } from 'react';
import type { AuthScreenProps, InviteScreenProps, SlideshowScreenProps, WorshipSongsScreenProps } from './screen-props';
import { AccountSessionProvider } from '../account/SessionProvider';

const pending = () => import('./PendingScreen');

// The workspace is also fetched ahead of time once someone is signed in.
export const loadWorkspace: () => Promise<{ default: ComponentType }> = () =>
  import('../bulletin').then((m) => ({ default: m.WorkspaceScreen }));

export const screens = {
  // Inside the navigation frame.
  bulletin: lazy(loadWorkspace),
  admin: lazy(() => import('../admin').then((m) => ({ default: m.AdminScreen }))),
  settings: lazy<ComponentType>(pending),
  // Without the navigation frame.
  auth: lazy<ComponentType<AuthScreenProps>>(() =>
    import('../account/AuthScreen').then((m) => ({ default: m.AuthScreen })),
  ),
  'verse-invite': lazy<ComponentType<InviteScreenProps>>(pending),
  'message-invite': lazy<ComponentType<InviteScreenProps>>(pending),
  'bulletin-section-invite': lazy<ComponentType<InviteScreenProps>>(pending),
  'worship-songs': lazy<ComponentType<WorshipSongsScreenProps>>(pending),
  'slideshow-presenter': lazy<ComponentType<SlideshowScreenProps>>(pending),
  'slideshow-projector': lazy<ComponentType<SlideshowScreenProps>>(pending),
};

// Provides the session to the whole page: the stored session, checked with the service at start;
// loaded at start with the frame.
export const SessionProvider = AccountSessionProvider;

// The periodic refresh of the service rotation while the workspace is shown; null until the
// workspace supplies it. Called every 30 minutes while the page is visible.
export const refreshRotation: (() => unknown) | null = null;

// The status line of automatic updates, shown above every screen of the window; null while
// this build has none.
export const UpdateBanner: ComponentType | null = null;
