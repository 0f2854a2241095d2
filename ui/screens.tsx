// The composition root: every screen of the interface and the parts each feature plugs into
// the frame. Each screen is loaded on first use (its code and styles arrive with it). To plug
// a screen in, replace its loader with one line such as
//   settings: lazy(() => import('./settings').then((m) => ({ default: m.SettingsScreen }))),
// A feature's periodic work or banner goes into `frameParts` the same way, never into the frame.
import { lazy, type ComponentType } from 'react';
import { AccountSessionProvider, loadAuthScreen } from './account';
import { loadSettingsScreen, UpdateBanner } from './settings';
import {
  type AuthScreenProps,
  type FrameParts,
  type InviteScreenProps,
  type ScreenRegistry,
  type SlideshowScreenProps,
  type WorshipSongsScreenProps,
} from './frame';

// The workspace is also fetched ahead of time once someone is signed in.
const loadWorkspace = () => import('./bulletin').then((m) => ({ default: m.WorkspaceScreen }));

const screens: ScreenRegistry = {
  bulletin: lazy(loadWorkspace),
  admin: lazy(() => import('./admin').then((m) => ({ default: m.AdminScreen }))),
  settings: lazy(() => loadSettingsScreen().then((m) => ({ default: m.SettingsScreen }))),
  auth: lazy<ComponentType<AuthScreenProps>>(() => loadAuthScreen().then((m) => ({ default: m.AuthScreen }))),
  'verse-invite': lazy<ComponentType<InviteScreenProps>>(() =>
    import('./bulletin').then((m) => ({ default: m.VerseInviteScreen })),
  ),
  'message-invite': lazy<ComponentType<InviteScreenProps>>(() =>
    import('./bulletin').then((m) => ({ default: m.MessageInviteScreen })),
  ),
  'bulletin-section-invite': lazy<ComponentType<InviteScreenProps>>(() =>
    import('./bulletin').then((m) => ({ default: m.SectionInviteScreen })),
  ),
  'worship-songs': lazy<ComponentType<WorshipSongsScreenProps>>(() =>
    import('./worship').then((m) => ({ default: m.WorshipSongsScreen })),
  ),
  'slideshow-presenter': lazy<ComponentType<SlideshowScreenProps>>(() =>
    import('./slideshow').then((m) => ({ default: m.PresenterScreen })),
  ),
  // The projector plays the worship songs and the doxology over their slides.
  'slideshow-projector': lazy<ComponentType<SlideshowScreenProps>>(() =>
    Promise.all([import('./slideshow'), import('./worship')]).then(([m, w]) => {
      m.setProjectorPlayers({ Doxology: w.DoxologyPlayer, WorshipPanel: w.ProjectorWorshipPanel });
      return { default: m.ProjectorScreen };
    }),
  ),
};

export const frameParts: FrameParts = {
  screens,
  SessionProvider: AccountSessionProvider,
  preload: loadWorkspace,
  UpdateBanner,
  // The service rotation's periodic refresh; the workspace's code arrives with the first run.
  refreshRotation: () => import('./bulletin').then((m) => m.refreshRotation()),
};
