// Small controls of the navigation bar and the drawer.
import { LANGUAGE_NAME_KEYS, LANGUAGES, isLanguage, setLanguage, useLanguage, useTranslate } from '../i18n';
import { toggleTheme, useTheme } from '../theme';
import { displayNameOf } from './user';
import { useSession } from './session';

export function ThemeButton() {
  const t = useTranslate();
  const dark = useTheme() === 'dark';
  const label = t(dark ? 'nav.themeLight' : 'nav.themeDark');
  return (
    <button type="button" className="icon-button" aria-label={label} title={label} onClick={toggleTheme}>
      <span aria-hidden="true">{dark ? '☀' : '☾'}</span>
    </button>
  );
}

export function LanguageSelect() {
  const t = useTranslate();
  const language = useLanguage();
  return (
    <select
      className="language-select"
      aria-label={t('nav.lang')}
      title={t('nav.lang')}
      value={language}
      onChange={(event) => {
        if (isLanguage(event.target.value)) setLanguage(event.target.value);
      }}
    >
      {LANGUAGES.map((code) => (
        <option key={code} value={code} lang={code}>
          {t(LANGUAGE_NAME_KEYS[code])}
        </option>
      ))}
    </select>
  );
}

export function UserName() {
  const t = useTranslate();
  const { user, isAdmin } = useSession();
  if (!user) return null;
  return (
    <span className="user-name" title={user.email}>
      <span className="user-name__text">{displayNameOf(user)}</span>
      {isAdmin && <span className="badge">{t('auth.adminBadge')}</span>}
    </span>
  );
}

export function SignOutButton() {
  const t = useTranslate();
  const { logout } = useSession();
  return (
    <button type="button" className="button button--quiet" onClick={logout}>
      {t('auth.logout')}
    </button>
  );
}
