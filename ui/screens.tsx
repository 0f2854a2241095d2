// The composition root: every screen of the interface and the parts each feature plugs into
// the frame. Each screen is loaded on first use (its code and styles arrive with it). To plug
// a screen in, replace its loader with one line such as
//   settings: lazyScreen(() => import('./settings').then((m) => ({ default: m.SettingsScreen }))),
// A feature's periodic work or banner goes into `frameParts` the same way, never into the frame.
import { AccountSessionProvider, hasStoredSession, loadAuthScreen } from './account';
import { loadSettingsScreen, UpdateBanner } from './settings';
import {
  lazyScreen,
  preloadFirstScreen,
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
  bulletin: lazyScreen(loadWorkspace),
  admin: lazyScreen(() => import('./admin').then((m) => ({ default: m.AdminScreen }))),
  settings: lazyScreen(() => loadSettingsScreen().then((m) => ({ default: m.SettingsScreen }))),
  auth: lazyScreen<AuthScreenProps>(() => loadAuthScreen().then((m) => ({ default: m.AuthScreen }))),
  'verse-invite': lazyScreen<InviteScreenProps>(() =>
    import('./bulletin').then((m) => ({ default: m.VerseInviteScreen })),
  ),
  'message-invite': lazyScreen<InviteScreenProps>(() =>
    import('./bulletin').then((m) => ({ default: m.MessageInviteScreen })),
  ),
  'bulletin-section-invite': lazyScreen<InviteScreenProps>(() =>
    import('./bulletin').then((m) => ({ default: m.SectionInviteScreen })),
  ),
  'worship-songs': lazyScreen<WorshipSongsScreenProps>(() =>
    import('./worship').then((m) => ({ default: m.WorshipSongsScreen })),
  ),
  'slideshow-presenter': lazyScreen<SlideshowScreenProps>(() =>
    import('./slideshow').then((m) => ({ default: m.PresenterScreen })),
  ),
  // The projector plays the worship songs and the doxology over their slides.
  'slideshow-projector': lazyScreen<SlideshowScreenProps>(() =>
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

// The code of the screen the window opens with, fetched before the first drawing.
export const loadFirstScreen = () => preloadFirstScreen(screens, hasStoredSession());
