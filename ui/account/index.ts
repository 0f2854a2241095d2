// Accounts: the stored session, its renewal and check, the session provider of the page and
// the authentication screen (loaded on first use). The user and role model is the frame's.
// The sign-in form is drawn by the entry page before any code arrives (scripts/firstScreen.ts),
// so its styles come with the entry.
import './account.css';
export { renewSession } from './session';
export { hasStoredSession, validAccessToken } from './sessionStore';
export { AccountSessionProvider } from './SessionProvider';

export const loadAuthScreen = () => import('./AuthScreen');
