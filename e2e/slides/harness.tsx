// Test-only page: draws one slide of a deck with the slide view, 960 pixels wide, and marks the
// page ready once its pictures are decoded and its faces loaded. With `edit`, the view is
// editable and every callback is recorded in `window.slideCalls`. Served by the screenshot runs
// through Vite; never part of the shipped interface.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../ui/theme/fonts';
import { listPptxSlidesInPresentationOrder, type ShapeTextOverride, type SlideRef } from '../../ui/presentation';
import { preloadSlides, SlideView } from '../../ui/slides';
import { currentLanguage, loadMessages } from '../../ui/i18n';

// The editing texts, as the entry page loads them before drawing.
await loadMessages(currentLanguage());

declare global {
  interface Window {
    slideCalls: [string, ...unknown[]][];
  }
}
window.slideCalls = [];
const record =
  (name: string) =>
  (...args: unknown[]) =>
    window.slideCalls.push([name, ...args]);

function Editable({ slide, pptx }: { slide: SlideRef; pptx: Uint8Array }) {
  const [overrides, setOverrides] = useState<Record<number, ShapeTextOverride>>({});
  const [selected, setSelected] = useState<number>();
  return (
    <SlideView
      slide={slide}
      pptx={pptx}
      editable
      shapeTextOverrides={overrides}
      selectedElementId={selected}
      onSelectShape={record('selectShape')}
      onTextSelectionChange={record('textSelection')}
      onSelectElement={(id) => {
        record('selectElement')(id);
        setSelected(id);
      }}
      onShapeTextChange={(index, change) => {
        record('shapeText')(index, change);
        setOverrides((o) => ({ ...o, [index]: change.text }));
      }}
      onMoveElement={record('move')}
      onResizeElement={record('resize')}
    />
  );
}

const params = new URLSearchParams(location.search);
const response = await fetch(params.get('deck') ?? '');
const bytes = new Uint8Array(await response.arrayBuffer());
const slides = await listPptxSlidesInPresentationOrder(bytes);
const slide = slides[Number(params.get('slide') ?? 1) - 1];
await preloadSlides(bytes, [{ slidePath: slide.slidePath }]);
createRoot(document.getElementById('root')!).render(
  params.has('edit') ? <Editable slide={slide} pptx={bytes} /> : <SlideView slide={slide} pptx={bytes} />,
);
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
await document.fonts.ready;
document.body.dataset.ready = 'true';
