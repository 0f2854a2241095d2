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
