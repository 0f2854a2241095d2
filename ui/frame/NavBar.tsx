import type { KeyboardEvent } from 'react';
import { useTranslate } from '../i18n';
import { hasSeveralPages } from './access';
import { LanguageSelect, SignOutButton, ThemeButton, UserName } from './controls';
import { useFrame } from './navigation';
import { entryPage, pageEntries, shortNameKey } from './pages';
import { useSession } from './session';

function Brand() {
  const t = useTranslate();
  const { route, mobileHeader } = useFrame();
  const several = hasSeveralPages(useSession());
  if (mobileHeader) {
    return (
      <div className="navbar__brand">
        <button type="button" className="button button--quiet navbar__back" onClick={mobileHeader.onBack}>
          <span aria-hidden="true">‹ </span>
          {mobileHeader.backLabel ?? t('common.close')}
        </button>
        <span className="navbar__title">{mobileHeader.title}</span>
      </div>
    );
  }
  return (
    <div className="navbar__brand">
      <span className="brand-mark" aria-hidden="true" />
      <span className="navbar__names">
        <span className="navbar__title">
          {t('app.name')}
          {several && <span className="navbar__page"> · {t(shortNameKey(route.page))}</span>}
        </span>
        <span className="navbar__tagline">{t('app.tagline')}</span>
      </span>
    </div>
  );
}

// Arrow keys move between the tabs (one tab stop for the whole list); Enter or Space opens one.
function moveTabFocus(event: KeyboardEvent<HTMLDivElement>) {
  const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
  if (!step) return;
  const tabs = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('[role="tab"]')];
  const index = tabs.indexOf(document.activeElement as HTMLButtonElement);
  tabs[(index + step + tabs.length) % tabs.length]?.focus();
  event.preventDefault();
}

function PageTabs() {
  const t = useTranslate();
  const { route, navigate } = useFrame();
  const current = entryPage(route.page);
  const entries = pageEntries(useSession().permissions);
  const focusable = entries.some(({ page }) => page === current) ? current : entries[0].page;
  return (
    <div className="navbar__tabs" role="tablist" aria-label={t('nav.pages')} onKeyDown={moveTabFocus}>
      {entries.map(({ page, label }) => (
        <button
          key={page}
          type="button"
          role="tab"
          className="tab"
          aria-selected={page === current}
          tabIndex={page === focusable ? 0 : -1}
          onClick={() => navigate(page)}
        >
          {t(label)}
        </button>
      ))}
    </div>
  );
}

export function NavBar() {
  const t = useTranslate();
  const { compact, drawerOpen, setDrawerOpen } = useFrame();
  return (
    <header className="navbar">
      <Brand />
      {!compact && <PageTabs />}
      <div className="navbar__actions">
        {compact ? (
          <>
            <ThemeButton />
            <button
              type="button"
              className="icon-button"
              aria-label={t('nav.menu')}
              title={t('nav.menu')}
              aria-haspopup="dialog"
              aria-expanded={drawerOpen}
              onClick={() => setDrawerOpen(!drawerOpen)}
            >
              <span aria-hidden="true">☰</span>
            </button>
          </>
        ) : (
          <>
            <UserName />
            <SignOutButton />
            <LanguageSelect />
            <ThemeButton />
          </>
        )}
      </div>
    </header>
  );
}
