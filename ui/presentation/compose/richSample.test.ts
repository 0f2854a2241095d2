// The whole deck of a bulletin with every field filled, checked by programs we did not write:
// `unzip -t`, stored entries, and an office suite converting it to PDF one page per slide,
// whose text must show every filled value and none of the template's samples.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { buildDeckPlan } from '../deckPlan';
import { officeCheck } from '../fixtures/officeCheck';
import { RICH_SAMPLE_TEXTS, richSampleBulletin, TEMPLATE_SAMPLE_TEXTS } from '../fixtures/richBulletin';
import { problems } from '../testing';
import { richSampleDeps } from '../testing/composition';
import { buildBulletinDownload } from './build';
import { announcementsWithSlides } from './selection';

describe('the rich sample bulletin', () => {
  it('gives a full deck that office programs open, showing every value it holds', async () => {
    const b = richSampleBulletin();
    const deck = await buildBulletinDownload(b, richSampleDeps(), 'full');
    const plan = await buildDeckPlan(
      deck,
      announcementsWithSlides(b).map((a) => a.id),
    );
    expect(await problems(deck)).toEqual([]);
    let text = '';
    const read = (_: string, pdf: string) => (text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }));
    expect(officeCheck([{ name: 'rich', bytes: deck.bytes, slides: plan.totalSlides }], read)).toEqual([]);
    text = text.replace(/\s+/g, '');
    const squeeze = (t: string) => t.replace(/\s+/g, '');
    expect(RICH_SAMPLE_TEXTS.filter((t) => !text.includes(squeeze(t)))).toEqual([]);
    expect(TEMPLATE_SAMPLE_TEXTS.filter((t) => text.includes(squeeze(t)))).toEqual([]);
  }, 600_000);
});
