// Section editors: the middle column of the bulletin workspace.
export { SectionEditor } from './SectionEditor';
export type {
  BulletinEditing,
  DriveItemView,
  DriveStatusView,
  RotationAccess,
  ThemeOptionChoice,
  ThemeOptionsAccess,
} from './context';
export { DEFAULT_DOXOLOGY_VIDEO_ID } from './videoId';
export { cutTitle } from './customSection';
export {
  invitationViewOf,
  readInvitation,
  submitInviteVerse,
  uploadInviteFile,
  deleteInviteAttachment,
  inviteFileUrl,
  isAttachmentName,
  isPresentationName,
  uploadInSequence,
  ATTACHMENT_ACCEPT,
  PRESENTATION_ACCEPT,
  type InvitationView,
} from './sectionFiles';
