// Test-only page: draws one slide of a deck with the slide view, 960 pixels wide, and marks the
// page ready once its pictures are decoded and its faces loaded. Served by the screenshot and
// benchmark runs through Vite; never part of the shipped interface.
import { createRoot } from 'react-dom/client';
import '../../ui/theme/fonts';
import { listPptxSlidesInPresentationOrder } from '../../ui/presentation';
import { preloadSlides, SlideView } from '../../ui/slides';

const params = new URLSearchParams(location.search);
const response = await fetch(params.get('deck') ?? '');
const bytes = new Uint8Array(await response.arrayBuffer());
const slides = await listPptxSlidesInPresentationOrder(bytes);
const slide = slides[Number(params.get('slide') ?? 1) - 1];
await preloadSlides(bytes, [{ slidePath: slide.slidePath }]);
createRoot(document.getElementById('root')!).render(<SlideView slide={slide} pptx={bytes} />);
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
await document.fonts.ready;
document.body.dataset.ready = 'true';
