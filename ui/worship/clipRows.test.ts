import { describe, expect, it } from 'vitest';
import {
  addedRow,
  clipsToSave,
  hasRoomAfter,
  normaliseRow,
  pickPart,
  pickerChoices,
  rowsFromClips,
  type ClipRow,
} from './clipRows';

const row = (start: number, end: number | null, label = '', enabled = true): ClipRow => ({
  start,
  end,
  label,
  enabled,
});
const item = (playClips: { startSec: number; endSec: number | null }[] | null) => ({ youtubeVideoId: 'x', playClips });

describe('normalising a row', () => {
  it.each([
    ['end past the length', row(0, 300), 240, row(0, 240)],
    ['both past the length', row(250, 260), 240, row(239, 240)],
    ['no end takes the length', row(10, null), 240, row(10, 240)],
    ['no length keeps an open end', row(10, null), null, row(10, null)],
    ['no length, end not after start', row(30, 20), null, row(30, 31)],
    ['fractions round down', row(1.9, 5.7), null, row(1, 5)],
    ['negative start', row(-4, 3), 100, row(0, 3)],
  ] as const)('%s', (_name, input, length, expected) => expect(normaliseRow(input, length)).toEqual(expected));
});

describe('saving rows', () => {
  it.each([
    [
      'an end at the length is saved open',
      [row(0, 300, 'A')],
      240,
      item(null),
      [{ startSec: 0, endSec: null, label: 'A' }],
    ],
    [
      'a row past the length ends open',
      [row(250, 260)],
      240,
      item(null),
      [{ startSec: 239, endSec: null, label: null }],
    ],
    ['whole video for an item with clips sends null', [row(0, null)], null, item([{ startSec: 5, endSec: 9 }]), null],
    ['whole video for an item without clips sends nothing', [row(0, 240)], 240, item(null), undefined],
    ['unchanged rows send nothing', [row(5, 9)], null, item([{ startSec: 5, endSec: 9 }]), undefined],
    [
      'a disabled row is written with enabled false',
      [row(0, 60, '', false)],
      null,
      item(null),
      [{ startSec: 0, endSec: 60, label: null, enabled: false }],
    ],
  ] as const)('%s', (_name, rows, length, current, expected) => {
    expect(clipsToSave(rows, length, current)).toEqual(expected);
  });

  it('rebuilds rows from clips with the length as the open end', () => {
    expect(rowsFromClips([{ startSec: 90, endSec: null, label: 'Chorus', enabled: false }], 200)).toEqual([
      row(90, 200, 'Chorus', false),
    ]);
    expect(rowsFromClips([], null)).toEqual([row(0, null)]);
  });
});

describe('room for another row', () => {
  it.each([
    [[row(0, 60), row(61, 120)], 120, null],
    [[row(0, 60), row(61, 120)], 180, row(121, 180)],
    [[row(0, 60)], null, row(61, null)],
    [[row(0, null)], null, null],
  ] as const)('%j of %s s', (rows, length, added) => {
    expect(addedRow(rows, length)).toEqual(added);
    expect(hasRoomAfter(rows, length)).toBe(added !== null);
  });

  it('has room in an empty list unless the video is a second long', () => {
    expect(hasRoomAfter([], 1)).toBe(false);
    expect(hasRoomAfter([], 2)).toBe(true);
    expect(hasRoomAfter([], null)).toBe(true);
  });
});

describe('time pickers between 65 and 3725 s', () => {
  it.each([
    [200, [0, 1], [1, 59], [0, 59]],
    [65, [0, 1], [1, 59], [5, 59]],
    [3725, [0, 1], [0, 2], [0, 5]],
    [9999, [0, 1], [0, 2], [0, 5]], // shown within the bounds
  ])('value %s', (value, hours, minutes, seconds) => {
    const c = pickerChoices(value, 65, 3725);
    expect([c.hours[0], c.hours.at(-1)]).toEqual(hours);
    expect([c.minutes[0], c.minutes.at(-1)]).toEqual(minutes);
    expect([c.seconds[0], c.seconds.at(-1)]).toEqual(seconds);
  });

  it('brings minutes and seconds into range when the hour changes', () => {
    expect(pickPart(30 * 60 + 40, 65, 3725, 'h', 1)).toBe(3600 + 2 * 60 + 5);
    expect(pickPart(3725, 65, 3725, 'h', 0)).toBe(2 * 60 + 5);
    expect(pickPart(100, 65, 3725, 's', 3)).toBe(65);
  });
});
