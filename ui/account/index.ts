// Accounts: the stored session, its renewal and check, the session provider of the page and
// the authentication screen (loaded on first use). The user and role model is the frame's.
export { renewSession } from './session';
export { validAccessToken } from './sessionStore';
export { AccountSessionProvider } from './SessionProvider';

export const loadAuthScreen = () => import('./AuthScreen');
