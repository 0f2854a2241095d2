// The position rules every slideshow window shares: stepping over skipped slides, landing on
// a shown slide, the worship lyrics run, and the wheel and swipe gestures that step.

export interface Position {
  readonly total: number;
  readonly skip: ReadonlySet<number>;
}

/** One step from s in direction d; stays on s when only skipped slides lie that way. */
export function step(s: number, d: 1 | -1, { total, skip }: Position): number {
  let i = s + d;
  while (i >= 1 && i <= total && skip.has(i)) i += d;
  return i < 1 || i > total ? s : i;
}

/** A shown slide near n: n itself, else the next shown one, else the previous one. */
export function land(n: number, p: Position): number {
  const r = Math.min(Math.max(n, 1), Math.max(p.total, 1));
  if (!p.skip.has(r)) return r;
  const forward = step(r, 1, p);
  if (forward !== r) return forward;
  return step(r, -1, p);
}

/** Where "next" goes: inside the lyrics run it stays in the run (null: no move). */
export function nextTarget(current: number, p: Position, lyrics: ReadonlySet<number>): number | null {
  const t = step(current, 1, p);
  return !lyrics.has(current) || lyrics.has(t) ? t : null;
}

/** Past the end of the lyrics run (null: not in the run, or nothing after it). */
export function leaveLyricsTarget(current: number, p: Position, lyrics: ReadonlySet<number>): number | null {
  if (!lyrics.has(current)) return null;
  const last = Math.max(...lyrics);
  const t = step(last, 1, p);
  return t === last ? null : t;
}

/** The record's skip list as a set: finite values of at least 1, rounded down. */
export function skipSetOf(list: readonly unknown[] | undefined): Set<number> {
  const set = new Set<number>();
  for (const v of list ?? []) if (typeof v === 'number' && Number.isFinite(v) && v >= 1) set.add(Math.floor(v));
  return set;
}

/** "From current slide": the first unskipped slide from the current one on, else the nearest earlier. */
export function fromCurrentSlide(current: number, total: number, skip: ReadonlySet<number>): number {
  const c = Math.min(Math.max(current, 1), Math.max(total, 1));
  for (let i = c; i <= total; i++) if (!skip.has(i)) return i;
  for (let i = c - 1; i >= 1; i--) if (!skip.has(i)) return i;
  return c;
}

// Wheel: deltas summed until their size reaches 60; a sign change restarts the sum; a step
// within 450 ms of the previous one is dropped, so one flick of a free-spinning wheel is one slide.
export const WHEEL_THRESHOLD = 60;
export const WHEEL_LINE = 40;
export const WHEEL_PAUSE_MS = 450;

export interface WheelState {
  readonly sum: number;
  readonly lastStepAt: number;
}

export const initialWheel: WheelState = { sum: 0, lastStepAt: -Infinity };

export function reduceWheel(
  state: WheelState,
  deltaY: number,
  lineMode: boolean,
  now: number,
): { state: WheelState; direction: 1 | -1 | 0 } {
  const delta = lineMode ? deltaY * WHEEL_LINE : deltaY;
  const sum = state.sum !== 0 && Math.sign(delta) !== Math.sign(state.sum) ? delta : state.sum + delta;
  if (Math.abs(sum) < WHEEL_THRESHOLD) return { state: { ...state, sum }, direction: 0 };
  if (now - state.lastStepAt < WHEEL_PAUSE_MS) return { state: { ...state, sum: 0 }, direction: 0 };
  return { state: { sum: 0, lastStepAt: now }, direction: sum > 0 ? 1 : -1 };
}

// Swipe: the larger movement counts (horizontal on a tie); leftward or upward goes next.
export const SWIPE_MIN = 50;
export const CLICK_AFTER_SWIPE_MS = 500;

export function swipeDirection(dx: number, dy: number): 1 | -1 | 0 {
  const horizontal = Math.abs(dx) >= Math.abs(dy);
  const move = horizontal ? dx : dy;
  if (Math.abs(move) < SWIPE_MIN) return 0;
  return move < 0 ? 1 : -1;
}
