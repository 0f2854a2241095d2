import { describe, expect, it } from 'vitest';
import { OpenPackage } from '../package';
import { listSlides } from '../slides';
import { extractTexts } from '../slideXml';
import { churchTemplate } from '../testing/churchTemplate';
import { churchDeps, testBulletin } from '../testing/composition';
import { composeBulletinDeck } from './compose';

// The template carries sample values of some other week (dates, amounts, families on duty).
// A brand-new bulletin fills none of those fields, so every one the fillers may leave alone
// shows up here unless it is computed from the service date or marked as not filled in.
describe('a new bulletin’s deck holds no other week’s values', { timeout: 60_000 }, () => {
  it('dates, months, amounts and family names all belong to the service date', async () => {
    const b = testBulletin({ serviceDate: '2026-12-20' });
    const deck = await composeBulletinDeck(
      churchTemplate(),
      b,
      undefined,
      { retainHiddenSections: true },
      { ...churchDeps(), now: new Date(2026, 11, 14) },
    );
    const pkg = await OpenPackage.open(deck);
    const found: string[] = [];
    const ours = new Set(['12/20', '12/27', '12/13', '12/20/2026', '12/13/2026', '2026年12', '(10-12 月)']);
    for (const slide of listSlides(pkg)) {
      const text = extractTexts(pkg.text(slide.slidePath)!).join(' ');
      const values = [
        ...text.matchAll(/\d{1,2}\/\d{1,2}(?:\/\d{4})?/g),
        ...text.matchAll(/\d{4}年\d{1,2}/g),
        ...text.matchAll(/\(\d{1,2}-\d{1,2} 月\)/g),
        ...text.matchAll(/\$\s*[\d,.]+/g),
        ...text.matchAll(/\p{Script=Han}家\s*[,，、]/gu),
      ].map((m) => m[0]);
      for (const value of values) if (!ours.has(value)) found.push(`slide ${slide.slideInFile}: ${value}`);
    }
    expect(found).toEqual([]);
  });
});
