// The frame: decides from the route and the session which screen to draw, keeps the
// document title and the access rules in step, and wraps signed-in screens in the navigation.
import { useEffect, type ReactNode } from 'react';
import { useTranslate } from '../i18n';
import { chooseScreen, DEFAULT_PAGE, mustLeavePage, type ScreenChoice } from './access';
import { Drawer } from './Drawer';
import { whenIdle } from './idle';
import { NavBar } from './NavBar';
import { FrameProvider, useFrame } from './navigation';
import { usePeriodicRefresh } from './rotation';
import type { FrameParts, ScreenRegistry } from './screenProps';
import { LoadingStatus, ScreenBoundary, ScreenSlot } from './ScreenSlot';
import { SignedOutSessionProvider, useSession } from './session';
import { titleKey } from './titles';

const PRELOAD_TIMEOUT_MS = 2000;
const PRELOAD_FALLBACK_MS = 400;

function Framed({ children }: { children: ReactNode }) {
  return (
    <div className="frame">
      <NavBar />
      <Drawer />
      <main className="frame__content">{children}</main>
    </div>
  );
}

function drawScreen(screens: ScreenRegistry, choice: ScreenChoice): ReactNode {
  switch (choice.kind) {
    case 'loading':
      return <LoadingStatus />;
    case 'auth':
      return <screens.auth mode={choice.mode} resetToken={choice.resetToken} />;
    case 'invite': {
      const Invite = screens[choice.page];
      return <Invite token={choice.token} />;
    }
    case 'worship-songs': {
      const WorshipSongs = screens['worship-songs'];
      return <WorshipSongs inviteToken={choice.inviteToken} bulletinId={choice.bulletinId} />;
    }
    case 'slideshow': {
      const Slideshow = screens[choice.view === 'presenter' ? 'slideshow-presenter' : 'slideshow-projector'];
      return <Slideshow sessionId={choice.sessionId} />;
    }
    case 'framed': {
      const Screen = screens[choice.screen];
      return <Screen />;
    }
  }
}

type FrameViewProps = Omit<FrameParts, 'SessionProvider'>;

function FrameRoot({ screens, preload, refreshRotation, UpdateBanner }: FrameViewProps) {
  const t = useTranslate();
  const session = useSession();
  const { route, navigate } = useFrame();
  const { loading, user, hasStoredSession, permissions } = session;

  useEffect(() => {
    if (mustLeavePage(route.page, { loading, user, hasStoredSession, permissions })) navigate(DEFAULT_PAGE);
  }, [route.page, loading, user, hasStoredSession, permissions, navigate]);

  useEffect(() => {
    document.title = t(titleKey(route));
  }, [t, route]);

  const signedIn = user !== null;
  useEffect(() => {
    if (!signedIn || !preload) return;
    return whenIdle(() => void preload().catch(() => undefined), PRELOAD_TIMEOUT_MS, PRELOAD_FALLBACK_MS);
  }, [signedIn, preload]);

  usePeriodicRefresh(route.page === 'bulletin' && signedIn && permissions.canViewBulletin, refreshRotation ?? null);

  const choice = chooseScreen(route, session);
  const screen = (
    <ScreenSlot key={choice.kind === 'framed' ? choice.screen : choice.kind}>{drawScreen(screens, choice)}</ScreenSlot>
  );
  return (
    <>
      {UpdateBanner && <UpdateBanner />}
      {choice.kind === 'framed' ? <Framed>{screen}</Framed> : screen}
    </>
  );
}

// The frame under whatever session is provided above it.
export function FrameView(props: FrameViewProps) {
  return (
    <FrameProvider>
      <FrameRoot {...props} />
    </FrameProvider>
  );
}

const reload = () => window.location.reload();

// The page: the parts come from the composition root (ui/screens.tsx).
export function App({ SessionProvider = SignedOutSessionProvider, ...parts }: FrameParts) {
  return (
    <ScreenBoundary onRetry={reload}>
      <SessionProvider>
        <FrameView {...parts} />
      </SessionProvider>
    </ScreenBoundary>
  );
}
