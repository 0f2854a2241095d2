import { describe, expect, it } from 'vitest';
import { readAddress, withParams } from './address';

describe('workspace address', () => {
  it.each([
    ['#/bulletin', { id: null, previewView: false, editSlides: null, youtubeReturn: null }],
    ['#/bulletin?id=b%201&mview=preview', { id: 'b 1', previewView: true, editSlides: null, youtubeReturn: null }],
    [
      '#/bulletin?mview=sections&editSlides=offering&youtube_oauth=ok',
      { id: null, previewView: false, editSlides: 'offering', youtubeReturn: null },
    ],
    [
      '#/bulletin?youtube_oauth=error&worship_youtube=1&reason=x',
      { id: null, previewView: false, editSlides: null, youtubeReturn: { outcome: 'error', reason: 'x' } },
    ],
  ])('reads %s', (hash, want) => expect(readAddress(hash)).toEqual(want));

  it.each([
    ['#/bulletin?id=b1&mview=preview', { mview: null }, '#/bulletin?id=b1'],
    ['#/bulletin?mview=preview', { mview: null }, '#/bulletin'],
    ['#/bulletin?id=b1', { mview: 'preview' }, '#/bulletin?id=b1&mview=preview'],
    ['#/bulletin?youtube_oauth=ok&id=x', { id: 'a&b' }, '#/bulletin?youtube_oauth=ok&id=a%26b'],
  ])('rebuilds %s with %j', (hash, changes, want) => expect(withParams(hash, changes)).toBe(want));
});
