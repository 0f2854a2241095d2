// What the frame hands each kind of screen. Screens inside the navigation frame take no
// props: they read the route and the frame operations through useFrame().
import type { ComponentType, ReactNode } from 'react';
import type { AuthMode } from './access';

export interface AuthScreenProps {
  mode: AuthMode;
  resetToken?: string;
}

export interface InviteScreenProps {
  token: string;
}

export interface WorshipSongsScreenProps {
  inviteToken?: string;
  bulletinId?: string;
}

export interface SlideshowScreenProps {
  sessionId: string;
}

// Every screen the frame can draw, supplied by the composition root (ui/screens.tsx).
export interface ScreenRegistry {
  // Inside the navigation frame.
  bulletin: ComponentType;
  admin: ComponentType;
  settings: ComponentType;
  // Without the navigation frame.
  auth: ComponentType<AuthScreenProps>;
  'verse-invite': ComponentType<InviteScreenProps>;
  'message-invite': ComponentType<InviteScreenProps>;
  'bulletin-section-invite': ComponentType<InviteScreenProps>;
  'worship-songs': ComponentType<WorshipSongsScreenProps>;
  'slideshow-presenter': ComponentType<SlideshowScreenProps>;
  'slideshow-projector': ComponentType<SlideshowScreenProps>;
}

// What the composition root plugs into the frame; the features own every part of it.
export interface FrameParts {
  screens: ScreenRegistry;
  // Provides the session to the whole page; the signed-out default when absent.
  SessionProvider?: ComponentType<{ children: ReactNode }>;
  // Fetched ahead of time once someone is signed in (the screen most sessions open).
  preload?: () => Promise<unknown>;
  // The periodic refresh of the service rotation while the workspace is shown: 2500 ms after
  // it appears, then every 30 minutes while the page is visible.
  refreshRotation?: () => unknown;
  // The status line of automatic updates, shown above every screen of the window.
  UpdateBanner?: ComponentType;
}
