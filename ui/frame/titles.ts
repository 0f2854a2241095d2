import type { MessageKey } from '../i18n';
import type { Route } from './route';

// The document title of a page, looked up again whenever the language changes.
export function titleKey(route: Route): MessageKey {
  if (route.page === 'admin') return 'pages.adminTitle';
  if (route.page === 'settings') return 'pages.settingsTitle';
  if (route.page === 'worship-songs' && route.worshipSongsInviteToken) return 'pages.worshipSongsInviteTitle';
  return 'pages.bulletinTitle';
}
