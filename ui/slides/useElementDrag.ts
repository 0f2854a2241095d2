// Moving and resizing an element with the pointer: the dragged box is drawn meanwhile, and the
// change is reported on release when it is more than a tremor.
import { useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import { boxChanged, moveBox, resizeBox, type PercentBox } from './drag';
import type { DragMode } from './ElementFrame';
import type { ImageLayer, ShapeLayer, StandInLayer, TableLayer } from './model';

export type Positioned = ImageLayer | TableLayer | ShapeLayer | StandInLayer;

export function percentBox(layer: Positioned): PercentBox {
  return { leftPct: layer.left, topPct: layer.top, widthPct: layer.width, heightPct: layer.height };
}

export interface Drag {
  readonly elementId: number;
  readonly mode: DragMode;
  readonly start: PercentBox;
  readonly box: PercentBox;
}

interface Reports {
  readonly onMoveElement?: (elementId: number, dxPct: number, dyPct: number) => void;
  readonly onResizeElement?: (elementId: number, box: PercentBox) => void;
}

export function useElementDrag(frameRef: RefObject<HTMLDivElement | null>, reports: RefObject<Reports>) {
  const [drag, setDrag] = useState<Drag>();
  const startDrag = (layer: Positioned, mode: DragMode, event: ReactPointerEvent, allowed: boolean) => {
    if (!allowed || event.button !== 0 || !frameRef.current) return;
    event.preventDefault();
    event.stopPropagation();
    const frame = frameRef.current.getBoundingClientRect();
    const start = percentBox(layer);
    const x0 = event.clientX;
    const y0 = event.clientY;
    const elementId = layer.elementId;
    const boxAt = (e: PointerEvent) => {
      const dx = ((e.clientX - x0) / frame.width) * 100;
      const dy = ((e.clientY - y0) / frame.height) * 100;
      return mode === 'move' ? moveBox(start, dx, dy) : resizeBox(start, mode, dx, dy);
    };
    const onMove = (e: PointerEvent) => setDrag({ elementId, mode, start, box: boxAt(e) });
    const onUp = (e: PointerEvent) => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
      setDrag(undefined);
      const box = boxAt(e);
      if (e.type === 'pointercancel' || !boxChanged(start, box)) return;
      if (mode === 'move')
        reports.current.onMoveElement?.(elementId, box.leftPct - start.leftPct, box.topPct - start.topPct);
      else reports.current.onResizeElement?.(elementId, box);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
    setDrag({ elementId, mode, start, box: start });
  };
  return { drag, startDrag };
}
