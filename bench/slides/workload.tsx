// The measured workload, in the page: a generated 40-slide deck (header, body text in Latin and
// Chinese, a 1280 × 720 picture, footer bar), drawn by the slide view.
import { strToU8, zipSync } from 'fflate';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { useEffect, useState } from 'react';
import '../../ui/theme/fonts';
import { dropSlideModels, peekSlideModel, preloadSlides, readSlideModel, releaseModel, SlideView } from '../../ui/slides';
import { OpenPackage } from '../../ui/presentation';

const SLIDES = 40;
const NS =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

function box(id: number, x: number, y: number, cx: number, cy: number, inner: string, fill = '') {
  return (
    `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="Shape ${id}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm>${fill}</p:spPr>` +
    (inner ? `<p:txBody><a:bodyPr/><a:lstStyle/>${inner}</p:txBody>` : '') +
    '</p:sp>'
  );
}

const para = (text: string, sz: number, bold = false) =>
  `<a:p><a:r><a:rPr lang="zh-TW" sz="${sz}"${bold ? ' b="1"' : ''}><a:latin typeface="Lato"/><a:ea typeface="Noto Sans TC"/></a:rPr><a:t>${text}</a:t></a:r></a:p>`;

function slideXml(i: number): string {
  const header = box(2, 0, 0, 9144000, 900000, para(`Slide ${i} · 第 ${i} 張`, 3200, true), '<a:solidFill><a:srgbClr val="0B5394"/></a:solidFill>');
  const body = box(
    3,
    400000,
    1100000,
    4200000,
    3000000,
    para('主日崇拜 Sunday worship 10:00', 2200) + para('禱告會 Prayer meeting', 2000) + para('「神愛世人」John 3:16', 2000) + para(`Item ${i}`, 1800),
  );
  const picture =
    `<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>` +
    '<p:spPr><a:xfrm><a:off x="4800000" y="1100000"/><a:ext cx="4000000" cy="2250000"/></a:xfrm></p:spPr></p:pic>';
  const footer = box(5, 0, 4700000, 9144000, 443500, '', '<a:solidFill><a:srgbClr val="CFD8DC"/></a:solidFill>');
  return `<p:sld ${NS}><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>${header}${body}${picture}${footer}</p:spTree></p:cSld></p:sld>`;
}

/** A photo-like JPEG: smooth colour with noise, so decoding costs what a real photo would. */
async function picture(i: number): Promise<Uint8Array> {
  const canvas = new OffscreenCanvas(1280, 720);
  const context = canvas.getContext('2d')!;
  const gradient = context.createLinearGradient(0, 0, 1280, 720);
  gradient.addColorStop(0, `hsl(${(i * 37) % 360} 70% 50%)`);
  gradient.addColorStop(1, `hsl(${(i * 37 + 120) % 360} 70% 40%)`);
  context.fillStyle = gradient;
  context.fillRect(0, 0, 1280, 720);
  const noise = context.getImageData(0, 0, 1280, 720);
  let seed = i + 1;
  for (let p = 0; p < noise.data.length; p++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    if (p % 4 !== 3) noise.data[p] ^= seed >>> 27;
  }
  context.putImageData(noise, 0, 0);
  return new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.85 })).arrayBuffer());
}

async function makeDeck(): Promise<Uint8Array> {
  const files: Record<string, Uint8Array> = {
    'ppt/presentation.xml': strToU8(`<p:presentation ${NS}><p:sldSz cx="9144000" cy="5143500"/></p:presentation>`),
  };
  for (let i = 1; i <= SLIDES; i++) {
    files[`ppt/slides/slide${i}.xml`] = strToU8(slideXml(i));
    files[`ppt/slides/_rels/slide${i}.xml.rels`] = strToU8(
      `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId2" Type="${REL}/image" Target="../media/image${i}.jpg"/></Relationships>`,
    );
    files[`ppt/media/image${i}.jpg`] = await picture(i);
  }
  return zipSync(files, { level: 0 });
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
/** After the frame is painted: a task queued from the animation frame runs once it is on screen. */
const painted = () =>
  new Promise<number>((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    }),
  );

function stats(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

const paths = Array.from({ length: SLIDES }, (_, i) => ({ slidePath: `ppt/slides/slide${i + 1}.xml` }));

let setIndex: (index: number) => void = () => undefined;
function Stepper({ deck }: { deck: Uint8Array }) {
  const [index, setState] = useState(0);
  setIndex = setState;
  useEffect(() => {
    window.dispatchEvent(new CustomEvent('bench:shown', { detail: index }));
  }, [index]);
  return <SlideView slide={paths[index]} pptx={deck} large />;
}

async function stepThrough(deck: Uint8Array, preload: boolean) {
  const root = createRoot(document.getElementById('root')!);
  flushSync(() => root.render(<Stepper deck={deck} />));
  // The first slide may wait for the package to open; that one spinner is expected.
  while (!document.querySelector('.slide-frame:not(.slide-frame-loading)')) await nextFrame();
  const times: number[] = [];
  let spinners = 0;
  for (let i = 1; i < SLIDES; i++) {
    if (preload) await preloadSlides(deck, paths.slice(i, i + 3));
    await painted();
    const start = performance.now();
    const onKey = () => flushSync(() => setIndex(i));
    window.addEventListener('keydown', onKey, { once: true });
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
    if (document.querySelector('.slide-spinner')) spinners++;
    times.push((await painted()) - start);
  }
  root.unmount();
  return { times: stats(times), spinners };
}

/** The same key press changing one line of text: what any frame costs on this machine now. */
async function frameFloor() {
  const line = document.createElement('p');
  document.body.appendChild(line);
  const times: number[] = [];
  for (let i = 1; i < SLIDES; i++) {
    await painted();
    const start = performance.now();
    window.addEventListener('keydown', () => (line.textContent = `Slide ${i}`), { once: true });
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
    times.push((await painted()) - start);
  }
  line.remove();
  return stats(times);
}

async function firstPaints(deck: Uint8Array) {
  const reads: number[] = [];
  const paints: number[] = [];
  const pkg = OpenPackage.fromBytes(deck);
  for (const { slidePath } of paths) {
    const t0 = performance.now();
    releaseModel(readSlideModel(pkg, slidePath));
    reads.push(performance.now() - t0);
  }
  // Each slide read (the package already open) and drawn once, its picture decoded on the way.
  const source = deck.slice();
  await preloadSlides(source, []);
  peekSlideModel(source, paths[0].slidePath);
  const root = createRoot(document.getElementById('root')!);
  for (const slide of paths) {
    await painted();
    const start = performance.now();
    flushSync(() => root.render(<SlideView slide={slide} pptx={source} large />));
    await Promise.all([...document.querySelectorAll('img')].map((img) => img.decode().catch(() => undefined)));
    paints.push((await painted()) - start);
  }
  root.unmount();
  dropSlideModels(source);
  return { read: stats(reads), firstPaint: stats(paints) };
}

declare global {
  interface Window {
    benchReady?: boolean;
    runBench?: () => Promise<unknown>;
  }
}

const deck = await makeDeck();
window.runBench = async () => {
  await document.fonts.ready;
  // Warm the code paths once so the figures are of the steady state.
  const warm = deck.slice();
  await stepThrough(warm, true);
  dropSlideModels(warm);
  const { read, firstPaint } = await firstPaints(deck.slice());
  const withPreload = await stepThrough(deck.slice(), true);
  const without = await stepThrough(deck.slice(), false);
  const floor = await frameFloor();
  return {
    deckBytes: deck.length,
    slides: SLIDES,
    picture: '1280×720 JPEG',
    read,
    firstPaint,
    step: withPreload.times,
    spinners: withPreload.spinners,
    cold: without.times,
    coldSpinners: without.spinners,
    floor,
  };
};
window.benchReady = true;
