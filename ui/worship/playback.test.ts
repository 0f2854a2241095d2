import { describe, expect, it } from 'vitest';
import { clipRange, expandPlaylistItems, type PlaylistItemClips } from './playback';
import { lastLyricsSlide, normaliseWorshipMode } from './mode';
import { QUEUE_START, queueFit, queueNext, queuePrevious } from './queue';

const id = 'abcdefghijk';
const song = (extra: Partial<PlaylistItemClips>): PlaylistItemClips => ({
  youtubeVideoId: id,
  title: 'Song',
  ...extra,
});

describe('expanding items into playback entries', () => {
  it.each([
    ['no clips plays whole', song({}), true, [['Song', null, null]]],
    [
      'two disabled clips give nothing',
      song({
        playClips: [
          { startSec: 0, endSec: 10, enabled: false },
          { startSec: 20, endSec: null, enabled: false },
        ],
      }),
      true,
      [],
    ],
    [
      'labels, then (i/n) among the enabled clips',
      song({
        playClips: [
          { startSec: 0, endSec: 60, label: ' Verse ' },
          { startSec: 90, endSec: null },
          { startSec: 120, endSec: 150, enabled: false },
        ],
      }),
      true,
      [
        ['Song (Verse)', 0, 60],
        ['Song (2/2)', 90, null],
      ],
    ],
    [
      'first clip only leaves out the position',
      song({
        playClips: [
          { startSec: 5, endSec: 9 },
          { startSec: 20, endSec: 30 },
        ],
      }),
      false,
      [['Song', 5, 9]],
    ],
    ['older range 30–20 is no clip', song({ playStartSec: 30, playEndSec: 20 }), true, [['Song', null, null]]],
    ['older range with only an end', song({ playEndSec: 40 }), true, [['Song', 0, 40]]],
    [
      'invalid clips are dropped',
      song({
        playClips: [
          { startSec: -1, endSec: 5 },
          { startSec: 9, endSec: 9 },
        ],
      }),
      true,
      [['Song', null, null]],
    ],
    ['an item without a video gives nothing', { title: 'x' }, true, []],
  ] as const)('%s', (_name, item, expand, expected) => {
    const entries = expandPlaylistItems([item as PlaylistItemClips], expand);
    expect(entries.map((e) => [e.title, e.startSeconds, e.endSeconds])).toEqual(expected);
  });
});

describe('clip range of an entry', () => {
  it.each([
    [300, null, 200, 199, null],
    [0, 250, 200, 0, 200],
    [30, 30, 200, 30, null],
    [null, 40, 0, 0, 40],
    [-5, null, 0, 0, null],
  ])('start %s end %s of a %s s video', (start, end, duration, wantStart, wantEnd) => {
    expect(clipRange({ startSeconds: start, endSeconds: end }, duration)).toEqual({ start: wantStart, end: wantEnd });
  });
});

describe('presentation mode and the last lyrics slide', () => {
  it.each([
    ['video', 'youtube'],
    [undefined, 'youtube'],
    ['ppt', 'ppt'],
    ['ppt_youtube', 'ppt_youtube'],
  ])('%s counts as %s', (value, mode) => expect(normaliseWorshipMode(value)).toBe(mode));

  it.each([
    [[8, 9, 10], 'ppt', 'blob', 10],
    [[8, 9, 10], 'ppt_youtube', ' blob ', 10],
    [[8, 9, 10], 'youtube', 'blob', null],
    [[8, 9, 10], 'ppt', '  ', null],
    [[8], 'ppt', 'blob', null],
  ])('%j %s %j', (slides, mode, blob, expected) => expect(lastLyricsSlide(slides, mode, blob)).toBe(expected));
});

describe('play queue', () => {
  it('wraps both ways and always plays', () => {
    expect(queueNext({ index: 2, playing: false }, 3)).toEqual({ index: 0, playing: true });
    expect(queueNext({ index: 0, playing: false }, 3)).toEqual({ index: 1, playing: true });
    expect(queuePrevious({ index: 0, playing: false }, 3)).toEqual({ index: 2, playing: true });
    expect(queueNext(QUEUE_START, 0)).toBe(QUEUE_START);
  });

  it('returns to the first entry when the list shrinks past the position', () => {
    expect(queueFit({ index: 3, playing: true }, 2)).toEqual({ index: 0, playing: true });
    expect(queueFit({ index: 1, playing: true }, 2)).toEqual({ index: 1, playing: true });
  });
});
