// Accounts: the stored session, its renewal and check, and the authentication screen.
export { checkSession, register, renewSession, requestPasswordReset, resetPassword, signIn, signOut } from './session';
export { currentUser, hasStoredSession, storedUser, validAccessToken } from './sessionStore';
export {
  ROLES,
  displayNameOf,
  normaliseRole,
  permissionsFor,
  restoreUser,
  type Permissions,
  type Role,
  type User,
} from './user';
