// The editor session on real packages: every insert command, a picture, a link, a replaced
// picture and both kinds of background, saved through the host's callback. The saved package
// must pass the consistency check and convert in the office suite with the inserted texts on
// the page; duplicating a slide and saving makes a copy; a picture inserted after an unsaved
// reorder reloads the list in the stored order.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import {
  checkPackage,
  extractSlidesByIndex,
  findElements,
  OpenPackage,
  listSlides,
  pptxFile,
  type PptxFile,
} from '../../presentation';
import { churchTemplate, fixture, officeCheck, PNG_1PX } from '../../presentation/testing';
import type { ElementCommand } from './commands';
import { EditorSession } from './session';
import { addSlideWithLayout, applyLayout, insertLink, insertPicture, saveSession } from './working';
import { findElementById } from '../elements';
import { SHAPE_PRESETS } from './newElements';
import { withBackgroundColour, withBackgroundImage, withPictureReplaced, updateEntry } from './slideList';

const texts = { newTextBox: 'Click to edit text', wordArt: 'WordArt', footer: 'Footer', pastedSuffix: 'copy' };
const png = () => new Blob([PNG_1PX as BlobPart], { type: 'image/png' });

async function opened(bytes: Uint8Array): Promise<EditorSession> {
  const session = new EditorSession(texts);
  await session.load(bytes);
  expect(session.getState().failure).toBeNull();
  return session;
}

async function saved(session: EditorSession): Promise<PptxFile> {
  let out: PptxFile | undefined;
  expect(await saveSession(session, { onSave: async (file) => void (out = file) })).toBe(true);
  expect(session.getState().failure).toBeNull();
  return out!;
}

describe('editor session', () => {
  it('saves a package using every insert command that the office suite opens with the texts shown', async () => {
    const announcement = await extractSlidesByIndex(churchTemplate(), [25]);
    const session = await opened(announcement);
    const inserts: ElementCommand[] = [
      { type: 'insertTextBox' },
      { type: 'insertWordArt' },
      { type: 'insertTable', rows: 3, columns: 2 },
      { type: 'insertField', kind: 'slideNumber' },
      { type: 'insertField', kind: 'date' },
      { type: 'insertField', kind: 'footer' },
      ...SHAPE_PRESETS.map((preset) => ({ type: 'insertShape' as const, preset })),
    ];
    for (const command of inserts) expect(session.command(command), command.type).toBe(true);
    // Formatting on the last text box, and text typed into a shape.
    session.command({ type: 'insertTextBox' });
    session.command({ type: 'runFormat', edit: { bold: true, color: 'C00000', size: 28 } });
    session.command({ type: 'paragraphFormat', edit: { bullet: 'char', align: 'ctr' } });
    session.command({ type: 'insertSymbol', symbol: ' Hallelujah' });
    expect(await insertLink(session, 'https://example.org/?a=1&b="2"')).toBe(true);
    expect(await insertPicture(session, png())).toBe(true);
    const picture = session.current!.imageMediaPaths[0];
    expect(picture).toBeTruthy();
    session.changeEntries(
      updateEntry(session.entries, 0, (e) =>
        withBackgroundImage(withPictureReplaced(e, picture, png(), 'blob:x'), png(), 'blob:y'),
      ),
    );
    session.addAfter(true);
    session.changeEntries(updateEntry(session.entries, 1, (e) => withBackgroundColour(e, '#336699')));

    const file = await saved(session);
    const pkg = await OpenPackage.open(file);
    expect(checkPackage(pkg)).toEqual([]);
    const pdfText: string[] = [];
    const problems = officeCheck([{ name: 'editor-inserts', bytes: file.bytes, slides: 2 }], (_, pdf) =>
      pdfText.push(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' })),
    );
    expect(problems).toEqual([]);
    const shown = pdfText[0].replace(/\s+/g, ' ');
    for (const text of ['Click to edit text', 'WordArt', 'Footer', 'Hallelujah']) expect(shown).toContain(text);
    // After a save the editor is clean and starts a new history.
    expect(session.dirty).toBe(false);
    expect(session.getState().history.undo).toHaveLength(0);
  }, 300_000);

  it('saves a stretch formatted inside a text box and a changed layout into a package the office suite opens', async () => {
    const session = await opened(fixture('libreoffice').bytes);
    const slide = session.currentXml()!;
    const shape = findElements(slide, 'p:sp').find((sp) => /<a:t>[^<]{6,}<\/a:t>/.test(sp.text))!;
    const id = Number(/<p:cNvPr id="(\d+)"/.exec(shape.text)![1]);
    session.selectElement(id);
    session.setTextRange({ elementId: id, start: 1, end: 4 });
    expect(session.command({ type: 'runFormat', edit: { bold: true, color: 'C00000' } })).toBe(true);
    const formatted = findElementById(session.currentXml()!, id)!.xml;
    expect(formatted.match(/<a:r>/g)!.length).toBeGreaterThan(shape.text.match(/<a:r>/g)!.length);

    const { layouts, slideLayouts } = session.getState();
    const before = slideLayouts.get(session.current!.slidePath);
    const other = layouts.find((l) => l.path !== before)!;
    expect(await applyLayout(session, other.path)).toBe(true);
    expect(session.getState().slideLayouts.get(session.current!.slidePath)).toBe(other.path);
    // The stretch written into the working copy survives the reload.
    expect(findElementById(session.currentXml()!, id)!.xml).toBe(formatted);
    expect(await addSlideWithLayout(session, before!)).toBe(true);
    expect(session.getState().focus).toBe(1);
    expect(session.getState().slideLayouts.get(session.current!.slidePath)).toBe(before);

    const file = await saved(session);
    expect(checkPackage(await OpenPackage.open(file))).toEqual([]);
    const pdfText: string[] = [];
    const problems = officeCheck([{ name: 'editor-stretch-layout', bytes: file.bytes, slides: 3 }], (_, pdf) =>
      pdfText.push(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' })),
    );
    expect(problems).toEqual([]);
    const text = /<a:t>([^<]{6,})<\/a:t>/.exec(shape.text)![1];
    expect(pdfText[0].replace(/\s+/g, ' ')).toContain(text.slice(4, 10));
  }, 300_000);

  it('duplicates a slide into a marked copy, and inserting a picture reloads the stored order', async () => {
    const session = await opened(fixture('libreoffice').bytes);
    const paths = session.entries.map((e) => e.slidePath);
    session.reorder(0, 1);
    expect(session.entries[0].slidePath).toBe(paths[1]);
    expect(await insertPicture(session, png())).toBe(true);
    expect(session.entries.map((e) => e.slidePath)).toEqual(paths);
    expect(session.getState().workingCopyChanged).toBe(true);

    session.selectSlide(0);
    session.addAfter(false);
    const file = await saved(session);
    const pkg = await OpenPackage.open(file);
    const slides = listSlides(pkg);
    expect(slides).toHaveLength(paths.length + 1);
    expect(pkg.text(slides[1].slidePath)).toContain('（副本）');
  });

  it('saves nothing when clean, and keeps the edits when the save fails', async () => {
    const session = await opened(fixture('libreoffice').bytes);
    expect(await saveSession(session, { onSave: async () => undefined })).toBe(false);
    session.command({ type: 'insertTextBox' });
    const failing = await saveSession(session, {
      onSave: async () => {
        throw new Error('upload_failed');
      },
    });
    expect(failing).toBe(false);
    expect(session.getState().failure?.code).toBe('save_failed');
    expect(session.dirty).toBe(true);
    expect(session.getState().saving).toBe(false);
  });

  it('reports a package that cannot be read as a load failure', async () => {
    const session = new EditorSession(texts);
    await session.load(pptxFile(new Uint8Array([1, 2, 3])).bytes);
    expect(session.getState().failure?.code).toBe('load_failed');
    expect(session.entries).toHaveLength(0);
  });
});
