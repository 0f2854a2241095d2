// The application frame: routing, the session contract with the user and role model,
// navigation, and the slots the composition root fills (screens, session provider, parts).
export * from './session';
export { App } from './App';
export { revealHostWindow, whenFirstScreenDrawn } from './boot';
export { whenIdle } from './idle';
export { lazyScreen, preloadFirstScreen } from './lazyScreen';
export { useFrame, afterSignIn, afterSignOut } from './navigation';
export { MOBILE_MENU_MOUNT_ID } from './Drawer';
export { PendingScreen } from './PendingScreen';
export type {
  AuthScreenProps,
  FrameParts,
  InviteScreenProps,
  ScreenRegistry,
  SlideshowScreenProps,
  WorshipSongsScreenProps,
} from './screenProps';
