// The play queue of the worship projection: one position over the entries, always repeating.
export interface QueueState {
  readonly index: number;
  readonly playing: boolean;
}

export const QUEUE_START: QueueState = { index: 0, playing: false };

export function queueNext(state: QueueState, count: number): QueueState {
  if (count === 0) return state;
  return { index: state.index < count - 1 ? state.index + 1 : 0, playing: true };
}

export function queuePrevious(state: QueueState, count: number): QueueState {
  if (count === 0) return state;
  return { index: state.index > 0 ? state.index - 1 : count - 1, playing: true };
}

/** A shorter list moves a position past its end back to the first entry. */
export function queueFit(state: QueueState, count: number): QueueState {
  return state.index >= count && state.index !== 0 ? { ...state, index: 0 } : state;
}
