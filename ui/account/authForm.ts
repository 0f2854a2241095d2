// The rules of the authentication form, apart from drawing it.
export type AuthScreenMode = 'login' | 'register' | 'forgot' | 'reset';

export interface AuthFields {
  email: string;
  password: string;
  confirm: string;
  firstName: string;
  lastName: string;
}

export const EMPTY_FIELDS: AuthFields = { email: '', password: '', confirm: '', firstName: '', lastName: '' };

export const MIN_PASSWORD = 8;

// Characters as the service counts them: an emoji is one, not two UTF-16 halves.
function passwordLength(password: string): number {
  return Array.from(password).length;
}

// The confirmation is told apart as soon as it is typed, since the button alone would not say why.
export function confirmationDiffers(fields: AuthFields): boolean {
  return fields.confirm !== '' && fields.confirm !== fields.password;
}

// Whether the submit button may be pressed (besides not submitting already).
export function canSubmit(mode: AuthScreenMode, fields: AuthFields, resetToken?: string): boolean {
  const email = fields.email.trim() !== '';
  const password = passwordLength(fields.password) >= MIN_PASSWORD;
  switch (mode) {
    case 'login':
      return email && password;
    case 'register':
      return email && password && fields.firstName.trim() !== '';
    case 'forgot':
      return email;
    case 'reset':
      return !!resetToken?.trim() && password && fields.confirm === fields.password;
  }
}

// Path routes of the password pages are full page loads; inside the page a hash does.
export function isPasswordPath(pathname: string): boolean {
  const path = pathname.replace(/\/+$/, '');
  return path === '/forgot-password' || path === '/reset-password';
}
