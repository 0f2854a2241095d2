// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import {
  createSessionRecord,
  readSessionRecord,
  recordKey,
  recordOf,
  removeSessionRecord,
  SESSION_LIFETIME_MS,
} from './record';

afterEach(() => localStorage.clear());

describe('the session record', () => {
  it('stores lists without duplicates and leaves empty and zero fields out', () => {
    expect(
      recordOf(
        {
          initialSlide: 1,
          totalSlides: 30,
          skipSlides: [4, 4, 7],
          doxologySlide: 0,
          doxologyYoutubeVideoId: '  ',
          worshipLyricsSlides: [],
        },
        5,
      ),
    ).toEqual({ initialSlide: 1, totalSlides: 30, skipSlides: [4, 7], createdAt: 5 });
    expect(Object.keys(recordOf({ initialSlide: 1, totalSlides: 2, skipSlides: [] }, 0))).not.toContain('skipSlides');
  });

  it('is written under a fresh session id and read back', () => {
    const id = createSessionRecord({ initialSlide: 3, totalSlides: 10, doxologyYoutubeVideoId: ' abc ' }, 1000);
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(readSessionRecord(id, 2000)).toEqual({
      initialSlide: 3,
      totalSlides: 10,
      doxologyYoutubeVideoId: 'abc',
      createdAt: 1000,
    });
    removeSessionRecord(id);
    expect(localStorage.getItem(recordKey(id))).toBeNull();
  });

  it.each([
    ['exactly six hours old still reads', SESSION_LIFETIME_MS, true],
    ['one millisecond older reads as nothing and is removed', SESSION_LIFETIME_MS + 1, false],
  ])('%s', (_, age, present) => {
    const id = createSessionRecord({ initialSlide: 1, totalSlides: 5 }, 0);
    expect(readSessionRecord(id, age) !== null).toBe(present);
    expect(localStorage.getItem(recordKey(id)) !== null).toBe(present);
  });

  it('reads text that is not JSON as nothing and leaves it in storage', () => {
    localStorage.setItem(recordKey('x'), '{broken');
    expect(readSessionRecord('x')).toBeNull();
    expect(localStorage.getItem(recordKey('x'))).toBe('{broken');
  });

  it('reads a missing record as nothing', () => {
    expect(readSessionRecord('absent')).toBeNull();
  });
});
