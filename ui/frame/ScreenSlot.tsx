import { Component, Suspense, useEffect, type ReactNode } from 'react';
import { useTranslate } from '../i18n';
import { markFirstScreen } from './boot';

export function LoadingStatus() {
  const t = useTranslate();
  return (
    <div className="screen-status" role="status" aria-busy="true" aria-live="polite">
      {t('common.loading')}
    </div>
  );
}

function Drawn({ children }: { children: ReactNode }) {
  useEffect(markFirstScreen, []);
  return children;
}

function LoadFailed({ onRetry }: { onRetry: () => void }) {
  const t = useTranslate();
  useEffect(markFirstScreen, []);
  return (
    <div className="screen-status" role="alert">
      <p>{t('nav.screenFailed')}</p>
      <button type="button" className="button" onClick={onRetry}>
        {t('nav.retry')}
      </button>
    </div>
  );
}

// A screen that failed to load (the chunk could not be fetched) or failed while drawing must not
// blank the window or leave the splash standing.
export class ScreenBoundary extends Component<{ children: ReactNode; onRetry: () => void }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error('Screen failed', error);
  }
  render() {
    return this.state.failed ? <LoadFailed onRetry={this.props.onRetry} /> : this.props.children;
  }
}

// Where a screen is drawn: "Loading…" while its code arrives, an error line if it cannot.
// A retry reloads the page, since a lazily loaded module that failed once stays failed.
export function ScreenSlot({ children }: { children: ReactNode }) {
  return (
    <ScreenBoundary onRetry={() => window.location.reload()}>
      <Suspense fallback={<LoadingStatus />}>
        <Drawn>{children}</Drawn>
      </Suspense>
    </ScreenBoundary>
  );
}
