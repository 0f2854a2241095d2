// The composition against the church's real template: which template slides survive, in what
// order and with which section markers, for the bulletin flags that change them.
import { describe, expect, it } from 'vitest';
import type { BulletinRecord } from '../../bulletin/record/index';
import { pictureShape, PNG_1PX, textDeck } from '../fixtures/handmade';
import { parseRelationships, relsPartName } from '../rels';
import { OpenPackage, type PptxSource } from '../package';
import { listSlides } from '../slides';
import { extractTexts, readSectionMarker } from '../slideXml';
import { churchTemplate } from '../testing/churchTemplate';
import { churchDeps, TEST_NOW, testBulletin } from '../testing/composition';
import { problems } from '../testing';
import { buildSectionSourceDeck, composeBulletinDeck } from './compose';
import type { SectionPackages } from './sectionPackages';
import type { ComposeOptions } from './selection';

const bulletin = testBulletin;
const compose = (b: BulletinRecord, options: ComposeOptions = {}, packages?: SectionPackages) =>
  composeBulletinDeck(churchTemplate(), b, packages, options, { ...churchDeps(), now: TEST_NOW });

/** Template slides by number (with their marker), copies as "+" and their marker. */
async function layout(deck: PptxSource): Promise<string[]> {
  const pkg = await OpenPackage.open(deck);
  return listSlides(pkg).map((s) => {
    const marker = readSectionMarker(pkg.text(s.slidePath)!);
    const id = s.slideInFile <= 38 ? String(s.slideInFile) : '+';
    return marker ? `${id}:${marker}` : id;
  });
}

async function slideTexts(deck: PptxSource, position: number): Promise<string[]> {
  const pkg = await OpenPackage.open(deck);
  return extractTexts(pkg.text(listSlides(pkg)[position - 1].slidePath)!);
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));
const HEAD = ['1', '2', '4', '5', '6', '8', ...range(10, 18)];
const SPECIAL_REPORTS = ['+:special_reports', '+:theme:thanks', '+:theme:special-offering', '+:theme:celebration'];
const announcement = (id: string, category = 'general') => ({ id, title: `T-${id}`, body: `B-${id}`, category });

describe('surviving template slides', { timeout: 60_000 }, () => {
  it.each<[string, Record<string, unknown>, ComposeOptions, string[]]>([
    [
      'no announcements: 25 and 26 go, theme slides are still made from 25',
      {},
      {},
      [...HEAD, '19', '20', '24', '28', ...range(31, 34), ...SPECIAL_REPORTS, '35', '36', '37', '38'],
    ],
    [
      'weekly meetings hidden: all three variants go',
      { hiddenSections: ['weekly_meetings', 'special_reports', 'theme:thanks'] },
      {},
      [
        ...HEAD,
        '19',
        '20',
        '24',
        ...range(31, 34),
        '+:theme:special-offering',
        '+:theme:celebration',
        '35',
        '36',
        '37',
        '38',
      ],
    ],
    [
      'variant 29 shown; hidden sections kept on request',
      { weeklyMeetingVariant: 29, hiddenSections: ['weekly_meetings', 'offering'] },
      { retainHiddenSections: true },
      [...HEAD, '19', '20', '24', '29', ...range(31, 34), ...SPECIAL_REPORTS, '35', '36', '37', '38'],
    ],
    [
      'baptism with activities visible: 27 moves before the doxology, tagged activities',
      { activitySelection: 'baptism', announcements: [announcement('a1'), announcement('a2')] },
      {},
      [
        ...HEAD,
        '19',
        '20',
        '24',
        '25',
        '+',
        '28',
        ...range(31, 34),
        '27:activities',
        ...SPECIAL_REPORTS,
        '35',
        '36',
        '37',
        '38',
      ],
    ],
    [
      'another activity and a holiday: theme slides, no baptism slide',
      {
        activitySelection: 'outing',
        holidayCelebration: 'christmas',
        hiddenSections: ['testimony_week', 'special_reports'],
      },
      {},
      [
        ...HEAD.filter((n) => n !== '16'),
        '19',
        '20',
        '24',
        '28',
        ...range(31, 34),
        '+:holiday_celebrations',
        '+:activities',
        ...SPECIAL_REPORTS.slice(1),
        '35',
        '36',
        '37',
        '38',
      ],
    ],
  ])('%s', async (_, fields, options, expected) => {
    const deck = await compose(bulletin(fields), options);
    // Theme slides are made before the doxology and then take their place in the family order.
    expect(await layout(deck)).toEqual(expected);
    expect(await problems(deck)).toEqual([]);
  });

  it('places custom sections after their sections, and they move with them in the family order', async () => {
    const customSlides = [
      { id: 'c1', afterSectionId: 'offering', title: 'After offering' },
      { id: 'c2', afterSectionId: 'announcements_group', title: 'Before announcements', body: 'x' },
      { id: 'c3', afterSectionId: 'gone', title: 'Nowhere' },
    ];
    const hiddenSections = ['special_reports', 'theme:thanks', 'theme:special-offering', 'theme:celebration'];
    const family = async (fields: Record<string, unknown>) => {
      const slides = await layout(
        await compose(bulletin({ announcements: [announcement('a1')], hiddenSections, ...fields })),
      );
      return slides.slice(slides.indexOf('18') + 1, slides.indexOf('28'));
    };
    expect(await family({ customSlides })).toEqual(['19', '20', '+:custom:c1', '24', '+:custom:c2', '25']);
    const hidden = { customSlides, hiddenSections: [...hiddenSections, 'custom:c1'] };
    expect(await family(hidden)).toEqual(['19', '20', '24', '+:custom:c2', '25']);
    // Birthday first: each custom section keeps its place, the one before the announcements
    // moves with them (as the stepper lists it) rather than staying behind the birthday slide.
    const birthdayFirst = { familySectionOrder: ['birthday', 'offering', 'announcements_group'], customSlides };
    expect(await family(birthdayFirst)).toEqual(['24', '19', '20', '+:custom:c1', '+:custom:c2', '25']);
  });
});

describe('announcements and section packages', { timeout: 60_000 }, () => {
  it('gives a theme-category announcement no slide, and a package replaces its announcement slide', async () => {
    const b = bulletin({
      announcements: [announcement('a1'), announcement('a2', 'theme:thanks'), announcement('a3')],
      sectionPptxOverrides: { 'announcement:a3': 'blob' },
    });
    const plain = await compose(b);
    const at25 = (await layout(plain)).indexOf('25') + 1;
    expect(await slideTexts(plain, at25)).toEqual(['T-a1', 'B-a1']);
    expect(await slideTexts(plain, at25 + 1)).toEqual(['T-a3', 'B-a3']);
    const merged = await compose(b, {}, new Map([['announcement:a3', textDeck(1)]]));
    expect(await slideTexts(merged, at25 + 1)).toEqual(['Slide 1']);
    expect(await slideTexts(merged, at25)).toEqual(['T-a1', 'B-a1']);
  });

  it('appends a message package after slide 17; a message title package replaces 17', async () => {
    const appended = await layout(await compose(bulletin(), {}, new Map([['message', textDeck(3)]])));
    expect(appended.slice(appended.indexOf('17'), appended.indexOf('18'))).toEqual(['17', '+', '+', '+']);
    const deck = await compose(bulletin(), {}, new Map([['message_title', textDeck(1)]]));
    const at17 = (await layout(deck)).indexOf('17') + 1;
    expect(await slideTexts(deck, at17)).toEqual(['Slide 1']);
  });

  it('uses only the variant’s slide of a three-slide meetings package', async () => {
    const deck = await compose(bulletin({ weeklyMeetingVariant: 30 }), {}, new Map([['weekly_meetings', textDeck(3)]]));
    const slides = await layout(deck);
    expect(slides.filter((s) => ['28', '29', '30'].includes(s))).toEqual(['30']);
    expect(await slideTexts(deck, slides.indexOf('30') + 1)).toEqual(['Slide 3']);
  });

  it('keeps pictures of slide 25 working on the theme and custom slides made from it', async () => {
    const pkg = await OpenPackage.open(churchTemplate());
    const slide = 'ppt/slides/slide25.xml';
    const image = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/image';
    const picture = `<Relationship Id="rId77" Type="${image}" Target="../media/seal.png"/></Relationships>`;
    pkg.setText(relsPartName(slide), pkg.text(relsPartName(slide))!.replace('</Relationships>', picture));
    pkg.setBytes('ppt/media/seal.png', PNG_1PX);
    pkg.setText(slide, pkg.text(slide)!.replace('</p:spTree>', `${pictureShape(90, 'rId77')}</p:spTree>`));
    const b = bulletin({
      holidayCelebration: 'easter',
      customSlides: [{ id: 'c', afterSectionId: 'cover', title: 't' }],
    });
    const deck = await OpenPackage.open(await composeBulletinDeck(pkg.toFile(), b, undefined, {}, churchDeps()));
    const copies = listSlides(deck).filter((s) => s.slideInFile > 38);
    expect(copies.length).toBeGreaterThan(2);
    for (const copy of copies) {
      const embed = /r:embed="([^"]+)"/.exec(deck.text(copy.slidePath)!)![1];
      expect(parseRelationships(deck.text(relsPartName(copy.slidePath))).map((r) => r.id)).toContain(embed);
    }
  });

  it('builds the section source deck: every template slide filled, the passage paged, nothing removed', async () => {
    const b = bulletin({ announcements: [announcement('a1'), announcement('a2')] });
    const bodies = { chinesePages: ['1 太初有道', '2 這道太初與神同在'], englishPages: [['1 In the beginning']] };
    const deps = { ...churchDeps({}, { fetchScriptureBodies: async () => bodies }), now: TEST_NOW };
    const deck = await buildSectionSourceDeck(churchTemplate(), b, deps);
    expect(deck.name).toBe('bulletin-section-source-2026-06-14.pptx');
    const slides = await layout(deck);
    expect(slides).toEqual([...range(1, 5), '+', ...range(6, 25), '+', ...range(26, 38)]);
    expect(await slideTexts(deck, slides.indexOf('25') + 1)).toEqual(['T-a1', 'B-a1']);
  });
});
