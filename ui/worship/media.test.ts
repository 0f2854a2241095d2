// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { activeCaption, captionLanguage } from './captions';
import { nextThumbnailQuality, parseVideoId, resultThumbnail } from './videoId';

const id = 'dQw4w9WgXcQ';

describe('reading a video id', () => {
  it.each([
    [` ${id} `, id],
    ['a-b_c-d_e-f', 'a-b_c-d_e-f'],
    [`${id}x`, null], // twelve id characters are read as a link and fail
    [`https://youtu.be/${id}?t=3`, id],
    ['youtu.be/abcdefghij', null],
    [`https://www.youtube.com/watch?v=${id}&list=x`, id],
    [`m.youtube.com/watch?v=${id}`, id],
    [`https://music.youtube.com/watch?v=${id}`, id],
    [`https://youtube.com/embed/${id}?v=short`, id],
    [`https://youtube.com/shorts/${id}extra`, id],
    [`https://example.com/watch?v=${id}`, null],
    ['', null],
  ])('%s', (text, expected) => expect(parseVideoId(text)).toBe(expected));
});

describe('thumbnails', () => {
  it.each([
    ['hqdefault', 'hqdefault', 'mqdefault'],
    ['hqdefault', 'mqdefault', 'default'],
    ['hqdefault', 'default', null],
    ['mqdefault', 'mqdefault', 'hqdefault'],
    ['default', 'hqdefault', null],
    ['sddefault', 'maxresdefault', null],
  ] as const)('from %s after %s', (start, current, next) => expect(nextThumbnailQuality(start, current)).toBe(next));

  it.each([
    [undefined, `/v1/youtube/thumbnails/${id}?quality=mqdefault`],
    ['https://i.ytimg.com/vi/x/mq.jpg', `/v1/youtube/thumbnails/${id}?quality=mqdefault`],
    ['https://img.ytimg.com/x.jpg', `/v1/youtube/thumbnails/${id}?quality=mqdefault`],
    ['not a link', `/v1/youtube/thumbnails/${id}?quality=mqdefault`],
    ['https://cdn.example.org/x.jpg', 'https://cdn.example.org/x.jpg'],
  ])('result picture %s', (given, expected) => expect(resultThumbnail(id, given)).toBe(expected));
});

describe('captions', () => {
  const cues = [
    { start: 10, end: 12, text: 'first' },
    { start: 11, end: 13, text: 'second' },
  ];
  it.each([
    [9.96, 'first'],
    [12.04, 'first'],
    [12.05, 'second'],
    [13.05, null],
    [Number.NaN, null],
  ])('at %s', (time, text) => expect(activeCaption(cues, time)).toBe(text));

  it('reads the stored language only as lower-case zh', () => {
    localStorage.setItem(`subtitle-lang:${id}`, 'ZH');
    expect(captionLanguage(id)).toBe('en');
    localStorage.setItem(`subtitle-lang:${id}`, 'zh');
    expect(captionLanguage(id)).toBe('zh');
    localStorage.removeItem(`subtitle-lang:${id}`);
  });
});
