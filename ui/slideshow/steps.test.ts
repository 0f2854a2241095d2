import { describe, expect, it } from 'vitest';
import {
  fromCurrentSlide,
  initialWheel,
  land,
  leaveLyricsTarget,
  nextTarget,
  reduceWheel,
  skipSetOf,
  step,
  swipeDirection,
  type WheelState,
} from './steps';

const pos = (total: number, skip: number[] = []) => ({ total, skip: new Set(skip) });

describe('stepping and landing over skipped slides', () => {
  it.each([
    ['next over a skipped run', 2, 1, pos(10, [3, 4]), 5],
    ['previous over a skipped run', 5, -1, pos(10, [3, 4]), 2],
    ['next with only skipped slides after stays', 8, 1, pos(10, [9, 10]), 8],
    ['previous from the first slide stays', 1, -1, pos(10), 1],
  ] as const)('%s', (_, from, d, p, expected) => {
    expect(step(from, d, p)).toBe(expected);
  });

  it.each([
    ['a skipped wanted slide lands on the next shown', 4, pos(10, [4]), 5],
    ['nothing shown after lands on the nearest earlier', 4, pos(10, [4, 5, 6, 7, 8, 9, 10]), 3],
    ['the last slide skipped lands before it', 10, pos(10, [9, 10]), 8],
    ['every slide skipped keeps the limited slide', 50, pos(3, [1, 2, 3]), 3],
    ['a slide past the end is limited', 30, pos(25), 25],
  ] as const)('%s', (_, wanted, p, expected) => {
    expect(land(wanted, p)).toBe(expected);
  });

  it('keeps only finite values of at least 1, rounded down', () => {
    expect([...skipSetOf([4, 4.7, 0, -2, Number.NaN, '3', 7])]).toEqual([4, 7]);
  });
});

describe('the lyrics run', () => {
  const lyrics = new Set([13, 14, 15]);
  it.each([
    ['enters the run', 12, pos(30), 13],
    ['walks through the run', 13, pos(30), 14],
    ['stops at its last slide', 15, pos(30), null],
  ] as const)('next %s', (_, from, p, expected) => {
    expect(nextTarget(from, p, lyrics)).toBe(expected);
  });

  it.each([
    ['goes past the run', 14, pos(30), 16],
    ['steps over a skipped slide after the run', 14, pos(30, [16]), 17],
    ['does nothing outside the run', 12, pos(30), null],
    ['does nothing when nothing shown follows', 14, pos(15), null],
  ] as const)('leaving %s', (_, from, p, expected) => {
    expect(leaveLyricsTarget(from, p, lyrics)).toBe(expected);
  });
});

describe('from the current slide', () => {
  it.each([
    ['the current slide when shown', 5, [], 5],
    ['the first later shown slide', 5, [5, 6], 7],
    ['the nearest earlier one when all later are skipped', 8, [7, 8, 9, 10], 6],
    ['the current one when every slide is skipped', 2, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 2],
    ['a current slide beyond the deck is limited first', 40, [], 10],
  ])('%s', (_, current, skip, expected) => {
    expect(fromCurrentSlide(current, 10, new Set(skip))).toBe(expected);
  });
});

describe('the wheel', () => {
  const run = (events: [delta: number, line: boolean, at: number][]) => {
    let state: WheelState = initialWheel;
    const steps: number[] = [];
    for (const [delta, line, at] of events) {
      const result = reduceWheel(state, delta, line, at);
      state = result.state;
      if (result.direction !== 0) steps.push(result.direction);
    }
    return { steps, sum: state.sum };
  };

  it.each([
    [
      'a burst of 30, 30 steps once',
      [
        [30, false, 0],
        [30, false, 10],
      ],
      [1],
      0,
    ],
    [
      'a second burst 200 ms later is dropped',
      [
        [30, false, 0],
        [30, false, 10],
        [30, false, 210],
        [30, false, 220],
      ],
      [1],
      0,
    ],
    [
      'a burst after the pause steps again',
      [
        [60, false, 0],
        [-60, false, 500],
      ],
      [1, -1],
      0,
    ],
    [
      'a sign change restarts the sum',
      [
        [40, false, 0],
        [-30, false, 10],
      ],
      [],
      -30,
    ],
    ['a line-mode delta counts 40 per line', [[2, true, 0]], [1], 0],
  ] as const)('%s', (_, events, steps, sum) => {
    expect(run(events as unknown as [number, boolean, number][])).toEqual({ steps, sum });
  });
});

describe('swipes', () => {
  it.each([
    ['left goes next', -60, 5, 1],
    ['up goes next', 5, -60, 1],
    ['right goes previous', 60, 0, -1],
    ['down goes previous', 0, 80, -1],
    ['under 50 pixels is ignored', -49, 10, 0],
    ['a tie counts horizontally', 60, -60, -1],
  ] as const)('%s', (_, dx, dy, expected) => {
    expect(swipeDirection(dx, dy)).toBe(expected);
  });
});
