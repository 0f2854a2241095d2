// The application frame: routing, the session context, navigation and the screen registry.
export * from './session';
export { PAGE_IDS, type PageId, type Route } from './route';
export { type AuthMode } from './access';
export { App } from './App';
export { revealHostWindow, whenFirstScreenDrawn } from './boot';
export { whenIdle } from './idle';
export { useFrame, afterSignIn, afterSignOut, type Frame, type MobileHeader } from './navigation';
export { MOBILE_MENU_MOUNT_ID } from './Drawer';
export { LoadingStatus } from './ScreenSlot';
export type { AuthScreenProps, InviteScreenProps, SlideshowScreenProps, WorshipSongsScreenProps } from './screen-props';
