import { useEffect, useId, useRef } from 'react';
import { useTranslate } from '../i18n';
import { LanguageSelect, SignOutButton, UserName } from './controls';
import { useFrame } from './navigation';
import { entryPage, pageEntries } from './pages';
import { useSession } from './session';

// The id screens use to place their own entries into the drawer.
export const MOBILE_MENU_MOUNT_ID = 'playlists-mobile-menu-mount';

// A modal dialog sliding in from the left. It stays in the document while closed, so the
// mount point for the screens' entries always exists.
export function Drawer() {
  const t = useTranslate();
  const titleId = useId();
  const ref = useRef<HTMLDialogElement>(null);
  const { route, navigate, drawerOpen, setDrawerOpen, compact } = useFrame();
  const session = useSession();
  const current = entryPage(route.page);

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (drawerOpen && !dialog.open) dialog.showModal();
    if (!drawerOpen && dialog.open) dialog.close();
  }, [drawerOpen]);

  // Widening the window past the compact layout leaves no menu button to close it with.
  useEffect(() => {
    if (!compact) setDrawerOpen(false);
  }, [compact, setDrawerOpen]);

  const entries = pageEntries(session.permissions);
  return (
    <dialog
      ref={ref}
      className="drawer"
      aria-labelledby={titleId}
      onClose={() => setDrawerOpen(false)}
      onClick={(event) => {
        if (event.target === event.currentTarget) setDrawerOpen(false); // the backdrop
      }}
    >
      <div className="drawer__panel">
        <div className="drawer__header">
          <h2 id={titleId} className="drawer__title">
            {t('nav.menu')}
          </h2>
          <button
            type="button"
            className="icon-button"
            aria-label={t('common.close')}
            onClick={() => setDrawerOpen(false)}
          >
            <span aria-hidden="true">✕</span>
          </button>
        </div>
        <nav className="drawer__entries" aria-label={t('nav.pages')}>
          {entries.map(({ page, label }) => (
            <button
              key={page}
              type="button"
              className="drawer__entry"
              aria-current={page === current ? 'page' : undefined}
              onClick={() => {
                setDrawerOpen(false);
                navigate(page);
              }}
            >
              {t(label)}
            </button>
          ))}
        </nav>
        <div id={MOBILE_MENU_MOUNT_ID} className="drawer__mount" />
        <section className="drawer__account" aria-label={t('nav.account')}>
          <h3 className="drawer__heading">{t('nav.account')}</h3>
          <UserName />
          <LanguageSelect />
          <SignOutButton />
        </section>
      </div>
    </dialog>
  );
}
