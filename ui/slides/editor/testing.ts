// Small slides for the editor's tests: a shape tree around given shapes, and a session on one.
import type { SlideEntry } from '../../presentation';
import type { CommandContext } from './commands';
import { EditorSession } from './session';

export const size = { cx: 12192000, cy: 6858000 };
export const context: CommandContext = {
  size,
  texts: { newTextBox: 'Click to edit text', wordArt: 'WordArt', footer: 'Footer', pastedSuffix: 'copy' },
};

export function wrap(shapes: string): string {
  return (
    '<p:sld><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>' +
    shapes.replace(/<p:sp>/, '<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/></p:nvSpPr>') +
    '</p:spTree></p:cSld></p:sld>'
  );
}

export const tree = (...shapes: string[]) =>
  `<p:sld><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/></p:nvGrpSpPr>${shapes.join('')}</p:spTree></p:cSld></p:sld>`;

/** A session with one stored slide of the given XML. */
export function sessionOn(xml: string): EditorSession {
  const session = new EditorSession(context.texts);
  const entry: SlideEntry = {
    index: 1,
    slideInFile: 1,
    slidePath: 'ppt/slides/slide1.xml',
    sourceFile: 'merged.pptx',
    title: '',
    snippet: '',
    textLines: [],
    imageUrls: [],
    imageMediaPaths: [],
    backgroundKind: 'none',
    editable: true,
  };
  session.set({ history: { entries: [entry], undo: [], redo: [] }, xml: new Map([[entry.slidePath, xml]]), size });
  return session;
}
