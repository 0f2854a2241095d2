// Moving a row of a list by dragging: where the gap opens under the pointer, how far the other
// rows step aside, and where the row lands. Shared by the worship track lists and the stepper.

/** The index a row starting at `from` lands on for a gap index, or null for no move. */
export function dropTarget(from: number, gap: number): number | null {
  if (gap === from || gap === from + 1) return null;
  return gap > from ? gap - 1 : gap;
}

export interface RowBox {
  readonly top: number;
  readonly height: number;
}

/** Index of the first row whose middle lies below the pointer; the row count when none. */
export function gapIndex(rows: readonly RowBox[], pointerY: number): number {
  const index = rows.findIndex((row) => row.top + row.height / 2 > pointerY);
  return index < 0 ? rows.length : index;
}

/** How far the dragged row's neighbours move: one slot towards its old place. */
export function slotHeight(rows: readonly RowBox[], index: number): number {
  const next = rows[index + 1];
  return next ? next.top - rows[index].top : rows[index].height + 4;
}

export function rowShift(index: number, from: number, gap: number, slot: number): number {
  if (index > from && index < gap) return -slot;
  if (index < from && index >= gap) return slot;
  return 0;
}

export function moveItem<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}
