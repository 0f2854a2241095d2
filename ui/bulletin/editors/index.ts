// Section editors: the middle column of the bulletin workspace.
export { SectionEditor } from './SectionEditor';
export { CommittedText, type CommittedTextProps } from './CommittedText';
export type { BulletinEditing, ThemeOptionChoice } from './context';
export { writeCustomSlides } from './CustomSectionEditor';
export { pruneScriptureMemory, SCRIPTURE_MEMORY_PREFIX } from './scriptureMemory';
export { SCRIPTURE_BOOKS } from './scriptureBooks';
export { DEFAULT_DOXOLOGY_VIDEO_ID, parseVideoId } from './videoId';
export { cutTitle } from './customSection';
