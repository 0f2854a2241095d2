// The bulletin subsystem. Plain record rules first (usable without React or a DOM).
export * from './record';
export { refreshRotation, WorkspaceScreen } from './workspace';
export { MessageInviteScreen, SectionInviteScreen, VerseInviteScreen } from './invite';
