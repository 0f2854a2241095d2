// The slide editor: a presentation package edited in place and saved through its host.
export { SlideEditor, type SlideEditorProps } from './SlideEditor';
