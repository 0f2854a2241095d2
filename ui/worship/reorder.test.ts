import { describe, expect, it } from 'vitest';
import { dropTarget, gapIndex, moveItem } from './reorder';

describe('dragging a row', () => {
  it.each([
    [1, 1, null],
    [1, 2, null],
    [1, 5, 4],
    [1, 0, 0],
    [4, 0, 0],
    [0, 3, 2],
  ])('row %s (0-based) dropped on gap %s lands on %s', (from, gap, to) => expect(dropTarget(from, gap)).toBe(to));

  it('finds the gap by the rows’ middles', () => {
    const rows = [0, 40, 80].map((top) => ({ top, height: 36 }));
    expect([gapIndex(rows, 10), gapIndex(rows, 19), gapIndex(rows, 60), gapIndex(rows, 500)]).toEqual([0, 1, 2, 3]);
  });

  it('moves the item out and in', () => {
    expect(moveItem(['a', 'b', 'c', 'd', 'e'], 1, 4)).toEqual(['a', 'c', 'd', 'e', 'b']);
  });
});
