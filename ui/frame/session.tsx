// The session as the frame and every screen see it. The account subsystem provides the real
// implementation (stored session, renewal, the start-up check) through <SessionContext>;
// until it is mounted, the signed-out default below applies, so the access rules work
// without a backend.
import { createContext, useContext, type ReactNode } from 'react';
import { normaliseRole, permissionsFor, type Permissions, type Role, type User } from './user';

export { ROLES, displayNameOf, restoreUser } from './user';
export type { User, Role, Permissions } from './user';

// What a new account gives at registration.
export interface Registration {
  email: string;
  password: string;
  firstName: string;
  lastName?: string;
}

/**
 * What a session provider offers.
 * - `user`: the signed-in user, or null.
 * - `loading`: true while the start-up check may still change the user; the frame holds back
 *   the access rules and the signed-in screens meanwhile (never the invitee screens).
 * - `hasStoredSession`: a stored session exists (even if the user is not known yet); the sign-in
 *   page is then left for the workspace.
 * - `role` (null when signed out), `permissions` (all false when signed out), `isGuest`, `isAdmin`.
 * - `login`, `register`: store the session and set the user, then call `afterSignIn()` of the
 *   frame; they reject with an Error whose message is the service's error code.
 * - `logout`: remove the stored session, clear the user, then call `afterSignOut()`.
 * - `refreshSession`: run the session check again and set the user from its result.
 */
export interface Session {
  user: User | null;
  loading: boolean;
  hasStoredSession: boolean;
  role: Role | null;
  permissions: Permissions;
  isGuest: boolean;
  isAdmin: boolean;
  login(email: string, password: string): Promise<void>;
  register(input: Registration): Promise<void>;
  logout(): void;
  refreshSession(): Promise<void>;
}

// The session fields that follow from the user; providers spread this into their value.
export function sessionFieldsFor(
  user: User | null,
): Pick<Session, 'user' | 'role' | 'permissions' | 'isGuest' | 'isAdmin'> {
  const role = user ? normaliseRole(user.role) : null;
  return { user, role, permissions: permissionsFor(role), isGuest: user === null, isAdmin: role === 'admin' };
}

const unavailable = () => Promise.reject(new Error('login_failed'));

export const signedOutSession: Session = {
  ...sessionFieldsFor(null),
  loading: false,
  hasStoredSession: false,
  login: unavailable,
  register: unavailable,
  logout: () => undefined,
  refreshSession: () => Promise.resolve(),
};

export const SessionContext = createContext<Session>(signedOutSession);

export function useSession(): Session {
  return useContext(SessionContext);
}

export function SignedOutSessionProvider({ children }: { children: ReactNode }) {
  return <SessionContext.Provider value={signedOutSession}>{children}</SessionContext.Provider>;
}
