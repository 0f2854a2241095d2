// The invitee pages: reached through an invitation link, without signing in.
export { MessageInviteScreen, SectionInviteScreen, VerseInviteScreen } from './screens';
