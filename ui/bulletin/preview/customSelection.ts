// The custom download's choice of slides: one row per section with slides, ticked as the
// projection would show them, and where the floating slide preview goes beside a row.
import type { DeckPlan } from '../../presentation';
import { flatSectionLabel, type FlatSection, type Translate } from '../record';

export interface CustomRow {
  readonly id: string;
  readonly label: string;
  readonly slides: readonly number[];
}

export function customRows(plan: DeckPlan, tree: readonly FlatSection[], translate: Translate): CustomRow[] {
  const byId = new Map(tree.map((e) => [e.id, e]));
  return plan.sections
    .filter((s) => s.slides.length > 0 && s.id !== 'unknown' && !byId.get(s.id)?.groupOnly)
    .map((s) => {
      const entry = byId.get(s.id);
      return { id: s.id, label: entry ? flatSectionLabel(entry, translate) : s.id, slides: [...s.slides] };
    });
}

/** Every slide of every visible section; the hidden ones start unticked. */
export function initialTicks(rows: readonly CustomRow[], hidden: ReadonlySet<string>): Set<number> {
  return new Set(rows.filter((r) => !hidden.has(r.id)).flatMap((r) => r.slides));
}

export type TickState = 'all' | 'some' | 'none';

export function rowTickState(row: CustomRow, ticked: ReadonlySet<number>): TickState {
  const count = row.slides.filter((n) => ticked.has(n)).length;
  if (count === 0) return 'none';
  return count === row.slides.length ? 'all' : 'some';
}

/** Ticking a section's box ticks all its slides unless all are ticked already. */
export function toggleRow(row: CustomRow, ticked: ReadonlySet<number>): Set<number> {
  const next = new Set(ticked);
  const tick = rowTickState(row, ticked) !== 'all';
  for (const n of row.slides) {
    if (tick) next.add(n);
    else next.delete(n);
  }
  return next;
}

export const HOVER_WIDTH = 300;
export const HOVER_HEIGHT = 200;
const GAP = 12;
const MARGIN = 8;

export interface Box {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

/**
 * Beside the row: to its right, or to its left when it would pass the window's right edge;
 * vertically centred on the row; always kept inside the window.
 */
export function hoverPlacement(row: Box, window: { width: number; height: number }): { left: number; top: number } {
  let left = row.left + row.width + GAP;
  if (left + HOVER_WIDTH > window.width - MARGIN) left = row.left - GAP - HOVER_WIDTH;
  left = Math.max(MARGIN, Math.min(left, window.width - MARGIN - HOVER_WIDTH));
  const centred = row.top + row.height / 2 - HOVER_HEIGHT / 2;
  const top = Math.max(MARGIN, Math.min(centred, window.height - MARGIN - HOVER_HEIGHT));
  return { left, top };
}
