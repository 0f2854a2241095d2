// Section editors: the middle column of the bulletin workspace.
export { SectionEditor } from './SectionEditor';
export { CommittedText, type CommittedTextProps } from './CommittedText';
export type { BulletinEditing, ThemeOptionChoice } from './context';
export { writeCustomSlides } from './CustomSectionEditor';
export { pruneScriptureMemory, SCRIPTURE_MEMORY_PREFIX } from './scripture-memory';
export { SCRIPTURE_BOOKS } from './scripture-books';
export { DEFAULT_DOXOLOGY_VIDEO_ID, parseVideoId } from './video-id';
export { cutTitle } from './custom-section';
