// The application frame: routing, the session context, navigation and the screen registry.
export * from './session';
export { PAGE_IDS, type PageId, type Route } from './route';
export { type AuthMode } from './access';
