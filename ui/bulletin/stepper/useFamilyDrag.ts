// Dragging a family-time row to a new place, with the pointer from its handle or with the
// keyboard (Space picks up, arrows move, Space drops, Escape cancels).
import { useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { dropTarget, gapIndex, rowShift, slotHeight, type RowBox } from './reorder';

interface PointerDrag {
  readonly pointerId: number;
  readonly from: number;
  readonly startY: number;
  readonly rows: readonly RowBox[];
  readonly slot: number;
  readonly dy: number;
  readonly gap: number;
}

interface KeyboardDrag {
  readonly from: number;
  readonly at: number;
}

type Announce = (kind: 'picked' | 'moved' | 'dropped' | 'cancelled', index: number, position: number) => void;

export function useFamilyDrag(
  count: number,
  rowsOf: () => readonly HTMLElement[],
  onMove: (from: number, to: number) => void,
  announce: Announce,
) {
  const [pointer, setPointer] = useState<PointerDrag | null>(null);
  const [keyboard, setKeyboard] = useState<KeyboardDrag | null>(null);
  const pointerRef = useRef(pointer);
  pointerRef.current = pointer;

  const handlePointer = (index: number) => ({
    onPointerDown(event: PointerEvent<HTMLElement>) {
      if (event.button !== 0 || pointerRef.current) return;
      event.preventDefault();
      event.currentTarget.setPointerCapture?.(event.pointerId);
      const rows = rowsOf().map((row) => {
        const box = row.getBoundingClientRect();
        return { top: box.top, height: box.height };
      });
      setPointer({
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
      const drag = pointerRef.current;
      if (!drag || drag.pointerId !== event.pointerId) return;
      setPointer({ ...drag, dy: event.clientY - drag.startY, gap: gapIndex(drag.rows, event.clientY) });
    },
    onPointerUp(event: PointerEvent<HTMLElement>) {
      const drag = pointerRef.current;
      if (!drag || drag.pointerId !== event.pointerId) return;
      setPointer(null);
      const to = dropTarget(drag.from, drag.gap);
      if (to !== null) onMove(drag.from, to);
    },
    onPointerCancel() {
      setPointer(null);
    },
  });

  const handleKey = (index: number) => (event: KeyboardEvent<HTMLElement>) => {
    const lifted = keyboard;
    if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      if (!lifted) {
        setKeyboard({ from: index, at: index });
        announce('picked', index, index);
      } else {
        setKeyboard(null);
        announce('dropped', lifted.from, lifted.at);
        if (lifted.at !== lifted.from) onMove(lifted.from, lifted.at);
      }
    } else if (lifted && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      const at = Math.max(0, Math.min(count - 1, lifted.at + (event.key === 'ArrowUp' ? -1 : 1)));
      setKeyboard({ ...lifted, at });
      announce('moved', lifted.from, at);
    } else if (lifted && (event.key === 'Escape' || event.key === 'Tab')) {
      if (event.key === 'Escape') event.preventDefault();
      setKeyboard(null);
      announce('cancelled', lifted.from, lifted.from);
    }
  };

  /** Style of row i while a pointer drag runs. */
  const rowStyle = (index: number) => {
    if (!pointer) return undefined;
    if (index === pointer.from) {
      return { transform: `translateY(${pointer.dy}px) scale(1.02)`, zIndex: 2, position: 'relative' as const };
    }
    const shift = rowShift(index, pointer.from, pointer.gap, pointer.slot);
    return shift ? { transform: `translateY(${shift}px)` } : undefined;
  };

  /** Where the gap line is drawn (relative to the first row's top), or null. */
  const gapLine = (): number | null => {
    if (!pointer || pointer.rows.length === 0) return null;
    const { rows, gap } = pointer;
    const base = rows[0].top;
    return gap < rows.length ? rows[gap].top - base : rows[rows.length - 1].top + rows[rows.length - 1].height - base;
  };

  return { pointer, keyboard, handlePointer, handleKey, rowStyle, gapLine };
}
