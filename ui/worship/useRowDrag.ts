// The pointer half of drag-to-reorder: press on a row, the row follows the pointer, the others
// step aside, release drops. Presses on a control inside the row stay with the control.
import { useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { dropTarget, gapIndex, rowShift, slotHeight, type RowBox } from './reorder';

const INTERACTIVE = 'button, input, textarea, select, a, label, [role="button"], [contenteditable="true"]';

interface Drag {
  readonly pointerId: number;
  readonly from: number;
  readonly startY: number;
  readonly rows: readonly RowBox[];
  readonly slot: number;
  readonly dy: number;
  readonly gap: number;
}

export function useRowDrag(
  rowsOf: () => readonly HTMLElement[],
  onMove: (from: number, to: number) => void,
  options: { enabled?: boolean; ignoreControls?: boolean } = {},
) {
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef(drag);
  dragRef.current = drag;
  const enabled = options.enabled ?? true;

  const handlers = (index: number) => ({
    onPointerDown(event: PointerEvent<HTMLElement>) {
      if (!enabled || event.button !== 0 || dragRef.current) return;
      if (options.ignoreControls && event.target instanceof Element && event.target.closest(INTERACTIVE)) return;
      event.preventDefault();
      event.currentTarget.setPointerCapture?.(event.pointerId);
      const rows = rowsOf().map((row) => {
        const box = row.getBoundingClientRect();
        return { top: box.top, height: box.height };
      });
      setDrag({
        pointerId: event.pointerId,
        from: index,
        startY: event.clientY,
        rows,
        slot: slotHeight(rows, index),
        dy: 0,
        gap: index,
      });
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      const current = dragRef.current;
      if (!current || current.pointerId !== event.pointerId) return;
      setDrag({ ...current, dy: event.clientY - current.startY, gap: gapIndex(current.rows, event.clientY) });
    },
    onPointerUp(event: PointerEvent<HTMLElement>) {
      const current = dragRef.current;
      if (!current || current.pointerId !== event.pointerId) return;
      setDrag(null);
      const to = dropTarget(current.from, current.gap);
      if (to !== null) onMove(current.from, to);
    },
    onPointerCancel() {
      setDrag(null);
    },
  });

  /** Style of row i while a drag runs. */
  const rowStyle = (index: number): CSSProperties | undefined => {
    if (!drag) return undefined;
    if (index === drag.from)
      return { transform: `translateY(${drag.dy}px) scale(1.02)`, zIndex: 2, position: 'relative' };
    const shift = rowShift(index, drag.from, drag.gap, drag.slot);
    return shift ? { transform: `translateY(${shift}px)` } : undefined;
  };

  /** Where the gap line is drawn (relative to the first row's top), or null. */
  const gapLine = (): number | null => {
    if (!drag || drag.rows.length === 0) return null;
    const { rows, gap } = drag;
    const base = rows[0].top;
    return gap < rows.length ? rows[gap].top - base : rows[rows.length - 1].top + rows[rows.length - 1].height - base;
  };

  return { dragging: drag, handlers, rowStyle, gapLine };
}
