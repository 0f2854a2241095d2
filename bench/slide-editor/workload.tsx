// The measured workload, in the page: a 30-slide package made from a package another program
// wrote, opened in the slide editor, and an editor session saving after 20 edits.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../ui/theme/fonts';
import { duplicateSlideInPptx, listPptxSlidesInPresentationOrder, pptxFile } from '../../ui/presentation';
import { SlideEditor } from '../../ui/slides';
import { currentLanguage, loadMessages } from '../../ui/i18n';
import { EditorSession } from '../../ui/slides/editor/session';
import { saveSession } from '../../ui/slides/editor/working';
import fixtureUrl from '../../ui/presentation/fixtures/libreoffice.pptx?url';

// The screens' texts, as the entry page loads them before drawing.
await loadMessages(currentLanguage());

const SLIDES = 30;
const RUNS = 7;

declare global {
  interface Window {
    benchReady?: boolean;
    runBench?: () => Promise<unknown>;
  }
}

async function deck(): Promise<Uint8Array> {
  let bytes = new Uint8Array(await (await fetch(fixtureUrl)).arrayBuffer());
  const first = (await listPptxSlidesInPresentationOrder(bytes))[0].slidePath;
  while ((await listPptxSlidesInPresentationOrder(bytes)).length < SLIDES) {
    bytes = (await duplicateSlideInPptx(pptxFile(bytes), first)).file.bytes;
  }
  return bytes;
}

const summary = (times: number[]) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], p95: sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)] };
};

const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

async function openOnce(bytes: Uint8Array): Promise<number> {
  const host = document.getElementById('root')!;
  const root = createRoot(host);
  const start = performance.now();
  // A copy per run: packages are cached by the identity of their bytes.
  flushSync(() => root.render(<SlideEditor source={bytes.slice()} title="Message" onSave={async () => undefined} />));
  while (!host.querySelector('.slide-editor__canvas .slide-frame[data-slide-path] .slide-layer')) await frame();
  const took = performance.now() - start;
  root.unmount();
  return took;
}

async function saveOnce(bytes: Uint8Array): Promise<number> {
  const session = new EditorSession({ newTextBox: 'Text', wordArt: 'WordArt', footer: 'Footer', pastedSuffix: 'copy' });
  await session.load(bytes.slice());
  for (let i = 0; i < 20; i++) {
    session.selectSlide(i % SLIDES);
    session.command(i % 2 ? { type: 'insertTextBox' } : { type: 'insertShape', preset: 'star5' });
  }
  const start = performance.now();
  await saveSession(session, { onSave: async () => undefined });
  return performance.now() - start;
}

window.runBench = async () => {
  const bytes = await deck();
  const open: number[] = [];
  const save: number[] = [];
  for (let i = 0; i < RUNS; i++) open.push(await openOnce(bytes));
  for (let i = 0; i < RUNS; i++) save.push(await saveOnce(bytes));
  return { slides: SLIDES, deckBytes: bytes.length, runs: RUNS, open: summary(open), save: summary(save) };
};
window.benchReady = true;
