import { describe, expect, it, vi } from 'vitest';
import { textDeck } from '../fixtures/handmade';
import { OpenPackage, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { extractTexts } from '../slideXml';
import { churchTheme } from '../testing/churchTemplate';
import { churchDeps, TEST_NOW, testBulletin } from '../testing/composition';
import { buildSectionDeck } from './build';
import { sectionFileName, sectionDeckLabel } from './label';

/** Template slide numbers of a deck (copies as "+"), or each slide's texts joined. */
async function numbers(deck: PptxSource): Promise<string[]> {
  return listSlides(await OpenPackage.open(deck)).map((s) => (s.slideInFile <= 38 ? String(s.slideInFile) : '+'));
}
async function texts(deck: PptxSource): Promise<string[]> {
  const pkg = await OpenPackage.open(deck);
  return listSlides(pkg).map((s) => extractTexts(pkg.text(s.slidePath)!).join(' | '));
}

const announcement = (id: string) => ({ id, title: `T-${id}`, body: `B-${id}`, category: 'general' });
const bodies = { chinesePages: ['1 太初有道', '2 這道太初與神同在'], englishPages: [['1 In the beginning']] };
const BLOBS = {
  one: textDeck(1),
  two: textDeck(2),
  three: textDeck(3),
  broken: new TextEncoder().encode('not a presentation'),
};

function deps(warn = vi.fn()) {
  return { ...churchDeps(BLOBS, { fetchScriptureBodies: async () => bodies, warn }), now: TEST_NOW };
}

describe('section deck per kind', { timeout: 120_000 }, () => {
  it.each<[string, string, Record<string, unknown>, { numbers?: string[]; texts?: string[] }, boolean?]>([
    ['scripture: the run from slide 4 with its page copy', 'scripture', {}, { numbers: ['4', '5', '+', '6'] }],
    ['weekly meetings: the variant slide', 'weekly_meetings', { weeklyMeetingVariant: 30 }, { numbers: ['30'] }],
    [
      'weekly meetings: a 3-slide package on variant 29 shows its slide 2',
      'weekly_meetings',
      { weeklyMeetingVariant: 29, sectionPptxOverrides: { weekly_meetings: 'three' } },
      { texts: ['Slide 2'] },
    ],
    [
      'a hidden announcement still opens, filled with that announcement only',
      'announcement:a2',
      { announcements: [announcement('a1'), announcement('a2')], hiddenSections: ['announcement:a2'] },
      { texts: ['T-a2 | B-a2'] },
    ],
    ['message without packages: its template slide', 'message', {}, { numbers: ['17'] }],
    [
      'message: the title package with the message package appended',
      'message',
      { sectionPptxOverrides: { message_title: 'one', message: 'two' } },
      { texts: ['Slide 1', 'Slide 1', 'Slide 2'] },
    ],
    [
      'message: a broken title package falls back to the template slide',
      'message',
      { sectionPptxOverrides: { message_title: 'broken', message: 'one' } },
      { numbers: ['17', '18'] },
      true,
    ],
    [
      'a stored package is the deck',
      'offering',
      { sectionPptxOverrides: { offering: 'three' } },
      { texts: ['Slide 1', 'Slide 2', 'Slide 3'] },
    ],
    [
      'a broken stored package: the template, with a warning',
      'offering',
      { sectionPptxOverrides: { offering: 'broken' } },
      { numbers: ['19', '20'] },
      true,
    ],
    [
      'birthday: the month package first',
      'birthday',
      { birthdayMonth: '6', sectionPptxOverrides: { birthday_6: 'two', birthday: 'one' } },
      { texts: ['Slide 1', 'Slide 2'] },
    ],
    [
      'custom section: its slide from the composed deck',
      'custom:c1',
      { customSlides: [{ id: 'c1', afterSectionId: 'welcome', title: 'Mission', body: 'Go' }] },
      { numbers: ['+'] },
    ],
    [
      'custom section with a package',
      'custom:c1',
      {
        customSlides: [{ id: 'c1', afterSectionId: 'welcome', title: 'M' }],
        sectionPptxOverrides: { 'custom:c1': 'one' },
      },
      { texts: ['Slide 1'] },
    ],
    [
      'activity with a stored package',
      'activities',
      { activitySelection: 'outing', activityBlobId: 'two' },
      { texts: ['Slide 1', 'Slide 2'] },
    ],
  ])('%s', async (_name, sectionId, fields, expected, warns = false) => {
    const warn = vi.fn();
    const b = testBulletin(fields);
    const deck = await buildSectionDeck(b, sectionId, 'x.pptx', deps(warn));
    expect(deck.name).toBe('x.pptx');
    if (expected.numbers) expect(await numbers(deck)).toEqual(expected.numbers);
    if (expected.texts) expect(await texts(deck)).toEqual(expected.texts);
    expect(warn.mock.calls.length > 0).toBe(warns);
  });

  it('a chosen holiday opens its theme template; none chosen fails', async () => {
    const christmas = await buildSectionDeck(
      testBulletin({ holidayCelebration: 'christmas' }),
      'holiday_celebrations',
      'h.pptx',
      deps(),
    );
    expect(await texts(christmas)).toEqual(await texts(churchTheme('christmas')));
    await expect(buildSectionDeck(testBulletin(), 'holiday_celebrations', 'h.pptx', deps())).rejects.toThrow(
      'holiday_not_selected',
    );
    await expect(buildSectionDeck(testBulletin(), 'activities', 'a.pptx', deps())).rejects.toThrow(
      'activity_not_selected',
    );
  });

  it('the ignore-stored flag passes every stored package over', async () => {
    const b = testBulletin({ sectionPptxOverrides: { offering: 'three', message: 'two', message_title: 'one' } });
    expect(await numbers(await buildSectionDeck(b, 'offering', 'o.pptx', deps(), { ignoreStored: true }))).toEqual([
      '19',
      '20',
    ]);
    expect(await numbers(await buildSectionDeck(b, 'message', 'm.pptx', deps(), { ignoreStored: true }))).toEqual([
      '17',
    ]);
  });

  it('a section without slides fails', async () => {
    await expect(buildSectionDeck(testBulletin(), 'family_time_nothing', 'x.pptx', deps())).rejects.toThrow(
      'section_has_no_slides',
    );
  });
});

describe('section label and file name', () => {
  const names = { section: (id: string) => `<${id}>`, option: (key: string) => `[${key}]` };
  it.each<[string, Record<string, unknown>, string]>([
    ['announcement:a1', { announcements: [{ ...announcement('a1'), title: '  Picnic ' }] }, 'Picnic'],
    ['custom:c1', { customSlides: [{ id: 'c1', afterSectionId: 'welcome', title: ' Mission ' }] }, 'Mission'],
    ['custom:c1', { customSlides: [{ id: 'c1', afterSectionId: 'welcome', title: ' ' }] }, '<custom:c1>'],
    ['holiday_celebrations', { holidayCelebration: 'easter' }, '<holiday_celebrations>·[easter]'],
    ['activities', {}, '<activities>'],
    ['offering', {}, '<offering>'],
  ])('%s', (sectionId, fields, label) => {
    const b = testBulletin(fields);
    expect(sectionDeckLabel(b, sectionId, names)).toBe(label);
    expect(sectionFileName(b, label)).toBe(`周报-2026-06-14-${label}.pptx`);
  });
});
