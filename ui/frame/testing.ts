import type { Role, User } from './user';

// A complete user record for tests of the frame's session handling.
export const testUser = (role: Role): User => ({
  id: 'u1',
  email: 'ann@example.org',
  firstName: 'Ann',
  lastName: 'Lee',
  role,
  phone: '',
  addressLine1: '',
  addressLine2: '',
  city: '',
  stateProvince: '',
  postalCode: '',
  country: '',
});

// happy-dom starts at 1024 pixels, which is the compact layout.
export function setWindowWidth(width: number): void {
  (window as unknown as { happyDOM: { setViewport(size: object): void } }).happyDOM.setViewport({ width, height: 800 });
}

// The frame around a screen under test, with the screens a test hands it.
export { FrameView } from './App';
