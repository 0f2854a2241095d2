// The application frame: routing, the session contract with the user and role model,
// navigation, and the slots the composition root fills (screens, session provider, parts).
export * from './session';
export { PAGE_IDS, type PageId, type Route } from './route';
export { type AuthMode } from './access';
export { App } from './App';
export { revealHostWindow, whenFirstScreenDrawn } from './boot';
export { whenIdle } from './idle';
export { useFrame, afterSignIn, afterSignOut, type Frame, type MobileHeader } from './navigation';
export { MOBILE_MENU_MOUNT_ID } from './Drawer';
export { LoadingStatus } from './ScreenSlot';
export { PendingScreen } from './PendingScreen';
export type {
  AuthScreenProps,
  FrameParts,
  InviteScreenProps,
  ScreenRegistry,
  SlideshowScreenProps,
  WorshipSongsScreenProps,
} from './screenProps';
