// Dragging a family-time row to a new place, with the pointer from its handle or with the
// keyboard (Space picks up, arrows move, Space drops, Escape cancels).
import { useState, type KeyboardEvent } from 'react';
import { useRowDrag } from '../../worship';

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
  const [keyboard, setKeyboard] = useState<KeyboardDrag | null>(null);
  const { dragging: pointer, handlers: handlePointer, rowStyle, gapLine } = useRowDrag(rowsOf, onMove);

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

  return { pointer, keyboard, handlePointer, handleKey, rowStyle, gapLine };
}
