import { describe, expect, it } from 'vitest';
import { expandPlaylistItems } from './playback';
import { lastLyricsSlide, lyricsRun, normaliseWorshipMode } from './start';

describe('worship in the record', () => {
  it.each([
    ['ppt_youtube with a lyrics file', 'ppt_youtube', 'blob', [12, 13, 14, 15], 15, [13, 14, 15]],
    ['youtube has no lyrics slides', 'youtube', 'blob', [12, 13, 14, 15], undefined, undefined],
    ['no lyrics file', 'ppt', '  ', [12, 13], undefined, undefined],
    ['one worship slide', 'ppt', 'blob', [12], undefined, undefined],
  ])('%s', (_, mode, blob, slides, last, run) => {
    const l = lastLyricsSlide(normaliseWorshipMode(mode), blob, slides);
    expect(l).toBe(last);
    expect(lyricsRun(slides, l)).toEqual(run);
  });

  it('treats an unknown mode as youtube', () => {
    expect(normaliseWorshipMode('video')).toBe('youtube');
  });

  it('expands clips into playback entries', () => {
    const entries = expandPlaylistItems([
      {
        youtubeVideoId: 'a',
        title: 'Song',
        playClips: [
          { startSec: 0, endSec: 60, label: 'Verse' },
          { startSec: 90, endSec: null },
          { startSec: 120, endSec: 150, enabled: false },
        ],
      },
      { youtubeVideoId: 'b', title: 'Off', playClips: [{ startSec: 0, endSec: 5, enabled: false }] },
      { youtubeVideoId: 'c', title: 'Whole', playStartSec: 30, playEndSec: 20 },
      { title: 'No video' },
    ]);
    expect(entries).toEqual([
      { youtubeVideoId: 'a', title: 'Song (Verse)', startSeconds: 0, endSeconds: 60 },
      { youtubeVideoId: 'a', title: 'Song (2/2)', startSeconds: 90, endSeconds: null },
      { youtubeVideoId: 'c', title: 'Whole', startSeconds: null, endSeconds: null },
    ]);
  });
});
