import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import {
  afterSignIn,
  afterSignOut,
  SessionContext,
  sessionFieldsFor,
  type Registration,
  type Session,
  type User,
} from '../frame';
import { checkSession, register, signIn, signOut } from './session';
import {
  currentUser,
  hasStoredSession,
  onSessionCleared,
  storedRefreshToken,
  storedUser,
  validAccessToken,
} from './sessionStore';

// A slow check never holds the screens back longer than this.
const START_GRACE_MS = 3000;

function startsLoading(): boolean {
  return hasStoredSession() && (!validAccessToken() || !storedUser());
}

// The real session of the window: the stored session, checked with the service at start.
export function AccountSessionProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<User | null>(() => currentUser());
  const [loading, setLoading] = useState(startsLoading);

  useEffect(() => {
    if (!validAccessToken() && !storedRefreshToken()) {
      setUser(null);
      setLoading(false);
      return;
    }
    if (storedUser()) setLoading(false);
    let live = true;
    const grace = setTimeout(() => setLoading(false), START_GRACE_MS);
    checkSession()
      .then((result) => {
        if (!live) return;
        const next = result ?? storedUser();
        setUser(next);
        if (next && window.location.hash === '#/login') afterSignIn();
      })
      .finally(() => {
        clearTimeout(grace);
        if (live) setLoading(false);
      });
    return () => {
      live = false;
      clearTimeout(grace);
    };
  }, []);

  // A refused renewal anywhere (or a sign-out in another window) ends the session here too.
  useEffect(() => {
    const follow = () => setUser(currentUser());
    const unsubscribe = onSessionCleared(follow);
    const fromOtherWindow = (event: StorageEvent) => {
      if (event.key === null || event.key.startsWith('file-service-auth-')) follow();
    };
    window.addEventListener('storage', fromOtherWindow);
    return () => {
      unsubscribe();
      window.removeEventListener('storage', fromOtherWindow);
    };
  }, []);

  const login = useCallback(async (email: string, password: string) => {
    setUser(await signIn(email, password));
    afterSignIn();
  }, []);

  const registerAccount = useCallback(async (input: Registration) => {
    setUser(await register(input));
    afterSignIn();
  }, []);

  const logout = useCallback(() => {
    signOut();
    setUser(null);
    afterSignOut();
  }, []);

  const refreshSession = useCallback(async () => {
    setUser(await checkSession());
  }, []);

  const value = useMemo<Session>(
    () => ({
      ...sessionFieldsFor(user),
      loading,
      hasStoredSession: hasStoredSession(),
      login,
      register: registerAccount,
      logout,
      refreshSession,
    }),
    [user, loading, login, registerAccount, logout, refreshSession],
  );
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}
