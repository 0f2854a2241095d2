// Where the session is kept: the local-storage key and the mirrored cookie of each entry. Its
// own module, free of imports, because the entry page reads it too (scripts/firstScreen.ts):
// a short script there tells a stored session before any module has arrived.
export const SESSION_ENTRIES = {
  token: ['file-service-auth-token', 'fs_auth_token'],
  expires: ['file-service-auth-expires', 'fs_auth_expires'],
  user: ['file-service-auth-user', 'fs_auth_user'],
  refresh: ['file-service-auth-refresh', 'fs_auth_refresh'],
} as const;
