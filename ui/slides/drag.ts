// Geometry of moving and resizing an element in percent of the slide, and when a drag counts.

export type Handle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export const HANDLES: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export interface PercentBox {
  readonly leftPct: number;
  readonly topPct: number;
  readonly widthPct: number;
  readonly heightPct: number;
}

/** Smallest width and height an element can be dragged to, percent of the slide. */
export const MIN_SIZE = 1.5;
/** Changes at or below this are hand tremor, not an edit. */
export const REPORT_THRESHOLD = 0.05;

export function moveBox(box: PercentBox, dx: number, dy: number): PercentBox {
  return { ...box, leftPct: box.leftPct + dx, topPct: box.topPct + dy };
}

/** Moves the sides a handle names; west and north stop MIN_SIZE short of the opposite side. */
export function resizeBox(box: PercentBox, handle: Handle, dx: number, dy: number): PercentBox {
  let { leftPct, topPct, widthPct, heightPct } = box;
  if (handle.includes('w')) {
    const right = leftPct + widthPct;
    leftPct = Math.min(leftPct + dx, right - MIN_SIZE);
    widthPct = right - leftPct;
  } else if (handle.includes('e')) widthPct = Math.max(MIN_SIZE, widthPct + dx);
  if (handle.includes('n')) {
    const bottom = topPct + heightPct;
    topPct = Math.min(topPct + dy, bottom - MIN_SIZE);
    heightPct = bottom - topPct;
  } else if (handle.includes('s')) heightPct = Math.max(MIN_SIZE, heightPct + dy);
  return { leftPct, topPct, widthPct, heightPct };
}

export function boxChanged(a: PercentBox, b: PercentBox): boolean {
  return (
    Math.abs(a.leftPct - b.leftPct) > REPORT_THRESHOLD ||
    Math.abs(a.topPct - b.topPct) > REPORT_THRESHOLD ||
    Math.abs(a.widthPct - b.widthPct) > REPORT_THRESHOLD ||
    Math.abs(a.heightPct - b.heightPct) > REPORT_THRESHOLD
  );
}
