import { describe, expect, it } from 'vitest';
import { OpenPackage, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { extractTexts } from '../slideXml';
import { churchTemplate } from '../testing/churchTemplate';
import { churchDeps, TEST_NOW, testBulletin } from '../testing/composition';
import { composeBulletinDeck } from './compose';
import { chineseDeckSize, englishDeckSize } from './fit';
import type { ScriptureBodies } from './patches';

const zh = (n: number) => '神愛世人'.repeat(n);
const BODIES: ScriptureBodies = {
  chinesePages: [`1 ${zh(20)}`, '  ', `2 ${zh(80)}`],
  englishPages: [['1 In the beginning was the Word.'], [], ['2 The same was in the beginning with God.']],
};

async function compose(
  fields: Record<string, unknown>,
  fetch: () => Promise<ScriptureBodies | null>,
  packages?: Map<string, PptxSource>,
) {
  const deps = { ...churchDeps({}, { fetchScriptureBodies: fetch }), now: TEST_NOW };
  return composeBulletinDeck(churchTemplate(), testBulletin(fields), packages, {}, deps);
}

/** Texts and run sizes of the slides in presentation order, by template number (copies "+"). */
async function slides(deck: PptxSource) {
  const pkg = await OpenPackage.open(deck);
  return listSlides(pkg).map((s) => {
    const xml = pkg.text(s.slidePath)!;
    return {
      n: s.slideInFile <= 38 ? s.slideInFile : 0,
      texts: extractTexts(xml),
      sizes: [...xml.matchAll(/lang="(?:zh-Hant|en)" sz="(\d+)"/g)].map((m) => Number(m[1])),
    };
  });
}

describe('scripture pages', { timeout: 60_000 }, () => {
  it('makes a copy of slide 5 or 6 for every further page, all at the smallest page size', async () => {
    const deck = await slides(await compose({}, async () => BODIES));
    const at5 = deck.findIndex((s) => s.n === 5);
    expect(deck.slice(at5, at5 + 4).map((s) => s.n)).toEqual([5, 0, 6, 0]);
    const zhSize = Math.round(chineseDeckSize(BODIES.chinesePages) * 100);
    expect(zhSize).toBeLessThan(3300);
    expect(deck[at5].sizes).toEqual([zhSize]);
    expect(deck[at5 + 1].sizes).toEqual([zhSize]);
    expect(deck[at5 + 1].texts.join()).toContain(zh(80));
    expect(deck[at5 + 3].sizes).toEqual([Math.round(englishDeckSize(BODIES.englishPages) * 100)]);
    expect(deck[at5 + 3].texts.join()).toContain('2 The same was in the beginning with God.');
  });

  // The template's own sample passage (Proverbs) must never stand under another reading: a
  // language without text shows the chosen reading's reference alone.
  it.each([
    ['no passage (404 or 503)', async () => null, '約翰福音 3:16-18', 'John 3:16-18'],
    [
      'a failed request',
      async () => Promise.reject(new Error('scripture_unavailable')),
      '約翰福音 3:16-18',
      'John 3:16-18',
    ],
    [
      'no Chinese Bible',
      async () => ({ chinesePages: [], englishPages: [['16 For God so loved the world']] }),
      '約翰福音 3:16-18',
      '16 For God so loved the world',
    ],
    [
      'no English Bible',
      async () => ({ chinesePages: ['16 神愛世人'], englishPages: [] }),
      '16 神愛世人',
      'John 3:16-18',
    ],
  ])('shows the reading, never the sample passage, for %s', async (_, fetch, chinese, english) => {
    const deck = await slides(await compose({ scriptureBook: '約翰福音 John', scriptureReference: '3:16-18' }, fetch));
    const at5 = deck.findIndex((s) => s.n === 5);
    expect(deck.slice(at5, at5 + 2).map((s) => s.n)).toEqual([5, 6]);
    expect(deck[at5].texts.join()).toBe(chinese);
    expect(deck[at5 + 1].texts.join()).toBe(english);
    const all = deck.flatMap((s) => s.texts).join();
    expect(all).not.toContain('回答柔和');
    expect(all).not.toContain('A gentle answer');
  });

  it.each(['unauthorized', 'forbidden'])('fails the composition when the passage is %s', async (code) => {
    await expect(compose({}, () => Promise.reject(new Error(code)))).rejects.toThrow(code);
  });

  it('writes no passage over an uploaded scripture package', async () => {
    const { textDeck } = await import('../fixtures/handmade');
    const deck = await slides(await compose({}, async () => BODIES, new Map([['scripture', textDeck(3)]])));
    const at4 = deck.findIndex((s) => s.n === 4);
    expect(deck.slice(at4, at4 + 3).map((s) => s.texts)).toEqual([['Slide 1'], ['Slide 2'], ['Slide 3']]);
  });

  it('puts text overrides back on the scripture slides only, each on its own run', async () => {
    // The offering date empties runs 8 to 11 of slide 19; counting again after that would move
    // an override of run 14 (tithes) onto run 18 (other offerings).
    const overrides = [
      { slide: 19, textIndex: 14, text: '$9.99' },
      { slide: 6, textIndex: 0, text: 'Heading of my own' },
    ];
    const amounts = { offeringTitheAmount: '3260', offeringOtherAmount: '3000', offeringTotalAmount: '6260' };
    const deck = await slides(await compose({ slideTextOverrides: overrides, ...amounts }, async () => BODIES));
    const offering = deck.find((s) => s.n === 19)!.texts;
    expect(offering.filter((t) => t === '$9.99')).toHaveLength(1);
    expect(offering).toContain('$3,000.00');
    expect(offering).toContain('$6,260.00');
    expect(deck.find((s) => s.n === 6)!.texts[0]).toBe('Heading of my own');
  });
});
