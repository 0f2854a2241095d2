// Operations that write the working copy: save (through the host's callback or as a job's
// output), discard, and picture and link insertion, which write the edits made so far into
// the working copy and read it back.
import {
  appendHyperlink,
  applySlideEditsToPptx,
  applySlideXmlOverridesToPptx,
  duplicateSlideInPptx,
  editSlideInPackage,
  imageHandles,
  insertPictureIntoSlide,
  pptxFile,
  resolveTarget,
  revokeSlideUrls,
  sourceBytes,
  type PptxFile,
  type PptxSource,
} from '../../presentation';
import { findElementById, replaceElement } from '../elements';
import { FLUSH_TEXT_EVENT } from '../TextEditor';
import { layoutTarget, relayoutSlide, slideFromLayout } from './layouts';
import { applyRunEdit } from './runFormat';
import { readPackageView, uploadJobOutput, WORKING_COPY_NAME } from './package';
import type { EditorSession } from './session';
import { freshHistory } from './history';

export interface SaveTarget {
  readonly jobId?: string;
  readonly onSave?: (file: PptxFile) => Promise<void>;
  readonly onSaveStart?: () => void;
  readonly onSaveEnd?: () => void;
  readonly onSaved?: () => void;
}

const FLUSH_FRAMES = 30;

/** Waits until the entry list changes after a pending edit was asked to commit, at most 30 frames. */
async function flushPendingText(session: EditorSession): Promise<void> {
  if (!session.getState().textPending) return;
  const before = session.getState().history;
  window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
  for (let i = 0; i < FLUSH_FRAMES && session.getState().history === before; i++) {
    await new Promise((done) => requestAnimationFrame(() => done(undefined)));
  }
}

async function packageOfEdits(session: EditorSession): Promise<PptxFile> {
  const s = session.getState();
  const built = await applySlideEditsToPptx(s.workingCopy!, s.baseline, s.history.entries);
  return pptxFile(built.bytes, WORKING_COPY_NAME);
}

/** The package as it stands with every edit so far, typed text included, without saving it. */
export async function editedPackage(session: EditorSession): Promise<PptxFile> {
  if (!session.getState().workingCopy) throw new Error('load_failed');
  await flushPendingText(session);
  return session.dirty ? packageOfEdits(session) : session.getState().workingCopy!;
}

export async function saveSession(session: EditorSession, target: SaveTarget): Promise<boolean> {
  const start = session.getState();
  if (start.saving || !start.workingCopy || (!target.onSave && !target.jobId)) return false;
  await flushPendingText(session);
  if (!session.dirty) return false;
  target.onSaveStart?.();
  session.set({ saving: true, failure: null });
  try {
    const file = await packageOfEdits(session);
    if (target.onSave) await target.onSave(file);
    else await uploadJobOutput(target.jobId!, file);
    const view = await readPackageView(file);
    session.adopt(
      file,
      view,
      { baselineFile: file, workingCopyChanged: false, textPending: false },
      session.current?.slidePath,
    );
    target.onSaved?.();
    return true;
  } catch (error) {
    session.set({ failure: { error, code: 'save_failed' } });
    return false;
  } finally {
    session.set({ saving: false });
    target.onSaveEnd?.();
  }
}

export function discardSession(session: EditorSession): void {
  const s = session.getState();
  const added = s.history.entries.filter((e) => e.isNew);
  revokeSlideUrls(added);
  const { revoke } = imageHandles();
  for (const e of s.history.entries)
    if (e.backgroundReplacement && e.backgroundPreviewUrl) revoke(e.backgroundPreviewUrl);
  session.set({
    workingCopy: s.baselineFile,
    history: freshHistory(s.baseline.map((e) => ({ ...e }))),
    workingCopyChanged: false,
    failure: null,
    selected: null,
    focus: Math.min(s.focus, Math.max(0, s.baseline.length - 1)),
  });
}

/** A change that leaves the focus on another slide than the one it started on. */
interface Moved {
  readonly source: PptxSource;
  readonly focusPath: string;
}

/**
 * Writes every slide's XML edits into the working copy, changes the current slide's part, and
 * reads the result back as the new working copy (history cleared, focus on the same slide).
 */
async function throughWorkingCopy(
  session: EditorSession,
  change: (source: PptxSource, slidePath: string) => Promise<PptxSource | Moved>,
  failureCode = 'insert_image_failed',
): Promise<boolean> {
  const entry = session.current;
  const s = session.getState();
  if (!entry || !s.workingCopy || !session.canEditElements) return false;
  try {
    const overrides = s.history.entries
      .filter((e) => e.slideXmlOverride && !e.isNew)
      .map((e) => ({ slidePath: e.slidePath, xml: e.slideXmlOverride! }));
    const written = await applySlideXmlOverridesToPptx(s.workingCopy, overrides);
    const changed = await change(written, entry.slidePath);
    const moved = 'focusPath' in changed ? changed : { source: changed, focusPath: entry.slidePath };
    const file = pptxFile(await sourceBytes(moved.source), WORKING_COPY_NAME);
    const view = await readPackageView(file);
    session.adopt(file, view, { workingCopyChanged: true, failure: null }, moved.focusPath);
    return true;
  } catch (error) {
    session.set({ failure: { error, code: failureCode } });
    return false;
  }
}

export function insertPicture(session: EditorSession, image: Blob): Promise<boolean> {
  return throughWorkingCopy(session, (source, path) => insertPictureIntoSlide(source, path, image));
}

/** The selected element's runs (or, without text, the element itself) link to the address. */
export function insertLink(session: EditorSession, address: string): Promise<boolean> {
  const selected = session.getState().selected;
  if (selected === null) return Promise.resolve(false);
  return throughWorkingCopy(session, (source, path) =>
    editSlideInPackage(source, path, ({ slideXml, relsXml }) => {
      const element = findElementById(slideXml, selected);
      if (!element) throw new Error('insert_image_failed');
      const rel = appendHyperlink(relsXml, address);
      const linked = /<p:txBody[\s>]/.test(element.xml)
        ? applyRunEdit(element.xml, { linkId: rel.id })
        : element.xml.replace(/<p:cNvPr(?=[\s/>])([^>]*?)\s*(\/?)>/, (_, attrs: string, close: string) =>
            close
              ? `<p:cNvPr${attrs}><a:hlinkClick xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="${rel.id}"/></p:cNvPr>`
              : `<p:cNvPr${attrs}><a:hlinkClick xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="${rel.id}"/>`,
          );
      return { slideXml: replaceElement(slideXml, element, linked), relsXml: rel.xml };
    }),
  );
}

/** The current slide laid out anew by one of the package's layouts. */
export function applyLayout(session: EditorSession, layoutPath: string): Promise<boolean> {
  return throughWorkingCopy(
    session,
    (source, path) =>
      editSlideInPackage(source, path, ({ pkg, slideXml, relsXml }) => {
        const newLayout = pkg.text(layoutPath);
        if (newLayout === undefined) throw new Error('layout_failed');
        const current = layoutTarget(relsXml);
        const oldLayout = current ? (pkg.text(resolveTarget(path, current)) ?? '') : '';
        return relayoutSlide(slideXml, relsXml, oldLayout, newLayout, layoutPath);
      }),
    'layout_failed',
  );
}

/** A new slide after the current one with the layout's placeholders, and the focus on it. */
export function addSlideWithLayout(session: EditorSession, layoutPath: string): Promise<boolean> {
  return throughWorkingCopy(
    session,
    async (source, path) => {
      const { file, newSlidePath } = await duplicateSlideInPptx(source, path, { insertAfterPath: path });
      const laidOut = await editSlideInPackage(file, newSlidePath, ({ pkg }) => {
        const layout = pkg.text(layoutPath);
        if (layout === undefined) throw new Error('layout_failed');
        return slideFromLayout(layout, layoutPath);
      });
      return { source: laidOut, focusPath: newSlidePath };
    },
    'layout_failed',
  );
}
