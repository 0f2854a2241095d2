// The Sunday template slide by slide: the element ids, names, wordings and counted run indices
// the fillers write to, and the geometry the fillers and the slide renderer assume. A template
// edit that would leave a filler without its target, or move a run, fails here.
import { beforeAll, describe, expect, it } from 'vitest';
import { listSlides } from './slides';
import { open } from './testing';
import { churchTemplate } from './testing/churchTemplate';
import {
  announcementBoxes,
  backgroundColors,
  birthdayProblems,
  bodyAttr,
  boxOf,
  countedRuns,
  type CountedRun,
  elementAt,
  elementById,
  hasFill,
  luminance,
  nameOf,
  paragraphTexts,
  shapes,
  shapesWith,
  SLIDE_H,
  SLIDE_W,
  textOf,
} from './testing/templateRules';
import { findElements, type Found } from './xml';

const slides = new Map<number, string>();
beforeAll(async () => {
  const pkg = await open(churchTemplate());
  for (const s of listSlides(pkg)) slides.set(s.slideInFile, pkg.text(s.slidePath)!);
});
const xmlOf = (n: number) => slides.get(n) ?? '';
const runsBySlide = new Map<number, CountedRun[]>();
const runsOf = (n: number) => {
  if (!runsBySlide.has(n)) runsBySlide.set(n, countedRuns(xmlOf(n)));
  return runsBySlide.get(n)!;
};
const runText = (n: number, index: number) => runsOf(n)[index]?.text;
/** The shape holding a counted run. */
const shapeOfRun = (n: number, index: number): Found | undefined => {
  const run = runsOf(n)[index];
  return run && elementAt(xmlOf(n), run.at);
};
const text = (e: Found | undefined) => (e ? textOf(e.text) : '');
const box = (n: number, id: number) => {
  const e = elementById(xmlOf(n), id);
  return e && boxOf(e);
};
const AMOUNT = /^\$\d{1,3}(,\d{3})*\.\d{2}$/;
const MEETING_LINE = /^週[一二三四五六日]/;
const MEETING_TIME = /晚上|半夜|本週暫停|\d{1,2}:\d{2}/;

describe('template run indices', () => {
  // [slide, run index, text in the template]
  const RUNS: [number, number, string | RegExp][] = [
    [4, 0, /\S/],
    [4, 1, /\S/],
    [4, 2, /\S/],
    [4, 3, /\S/],
    [4, 4, '箴言 Proverbs   '],
    [4, 5, ' 15:1-11'],
    [19, 5, '上週奉獻'],
    [19, 6, ':'],
    [19, 7, '06/07/2026'],
    ...[8, 9, 10, 11].map((i): [number, number, string] => [19, i, ' ']),
    [19, 14, AMOUNT],
    [19, 18, AMOUNT],
    [19, 22, AMOUNT],
    [27, 3, '7月5日主日'],
    [31, 0, '2026年6'],
    [31, 3, '下主日(6/21/2026)'],
    [31, 4, /^.+$/],
    [31, 5, /^.+$/],
    [31, 6, /^.+$/],
    [31, 9, '12:45 pm- 2:00 pm '],
    [32, 0, /清潔服事輪值表/],
    [32, 1, /服事輪值表/],
    [33, 0, '下主日8/30見證分享'],
    [33, 1, '8/30'],
    [34, 0, '下主日(6/21)服事輪值'],
    ...Array.from({ length: 15 }, (_, i): [number, number, RegExp] => [34, i + 1, /^.+$/]),
    [34, 5, /^(弟兄|姊妹|姐妹|師母)$/],
    [34, 9, /^(弟兄|姊妹|姐妹|師母)$/],
    [34, 16, '今日(6/14)清潔輪值'],
    [35, 16, /\S/],
    ...[17, 18, 19].map((i): [number, number, RegExp] => [35, i, /\S/]),
  ];
  it.each(RUNS)('slide %i run %i is %s', (slide, index, expected) => {
    const actual = runText(slide, index);
    if (typeof expected === 'string') expect(actual).toBe(expected);
    else expect(actual).toMatch(expected);
  });
});

describe('template slide rules', () => {
  const dark = (n: number) => Math.max(...backgroundColors(xmlOf(n)).map(luminance)) < 0.35;
  const light = (n: number) => Math.min(...backgroundColors(xmlOf(n)).map(luminance)) > 0.8;
  const meetingShapes = (n: number) => shapesWith(xmlOf(n), '週二').filter((s) => MEETING_TIME.test(text(s)));
  const RULES: [number, string, () => boolean][] = [
    [
      1,
      'cover line 265: no fill, full width, under 15 % tall',
      () => {
        const e = elementById(xmlOf(1), 265)!;
        const b = boxOf(e)!;
        return !hasFill(e) && b.x === 0 && b.cx === SLIDE_W && b.cy < 771525;
      },
    ],
    [
      2,
      'pre-service box 276: no fill, paragraphs, prayer-role geometry',
      () => {
        const e = elementById(xmlOf(2), 276)!;
        const b = boxOf(e)!;
        const top = b.y / SLIDE_H;
        return (
          !hasFill(e) && findElements(e.text, 'a:p').length >= 1 && top >= 0.28 && top < 0.5 && b.cy / SLIDE_H > 0.35
        );
      },
    ],
    [
      4,
      'book and reference runs share one paragraph',
      () => {
        const p = findElements(xmlOf(4), 'a:p').find((x) => textOf(x.text).includes('箴言 Proverbs'));
        return !!p && textOf(p.text).includes('箴言 Proverbs    15:1-11');
      },
    ],
    [
      5,
      'Chinese box 294 is 8931275 x 5371846 from the top on a light ground',
      () => {
        const b = box(5, 294);
        return !!b && b.cx === 8931275 && b.cy === 5371846 && b.y <= 20000 && light(5);
      },
    ],
    [
      6,
      'English box 299 is 8931275 x 5025644 near the top on a light ground',
      () => {
        const b = box(6, 299);
        return !!b && b.cx === 8931275 && b.cy === 5025644 && b.y <= 117000 && light(6);
      },
    ],
    [
      19,
      'offering heading: square wrap, full-width extent',
      () => {
        const [h] = shapesWith(xmlOf(19), 'Church Tithes and Offering Report', '奉獻');
        return !!h && bodyAttr(h, 'wrap') === 'square' && h.text.includes('<a:ext cx="9144000"');
      },
    ],
    [
      19,
      'amounts shape holds the labels, date and amounts',
      () => {
        const [a] = shapesWith(xmlOf(19), '十一奉獻', '其他奉獻', '(Tithes):', '(Other):', '(Total):');
        return !!a && [5, 6, 7, 14, 18, 22].every((i) => shapeOfRun(19, i)?.start === a.start);
      },
    ],
    [24, 'birthday slide keeps its anchors (June)', () => birthdayProblems(xmlOf(24), 6).length === 0],
    [
      24,
      'birthday decoration sits right of the names grid',
      () => findElements(xmlOf(24), 'p:pic').every((p) => (boxOf(p)?.x ?? 0) >= 5440000),
    ],
    ...[25, 26].map((n): [number, string, () => boolean] => [
      n,
      'one title box and one body box on a dark ground',
      () => {
        const { titles, bodies } = announcementBoxes(xmlOf(n));
        return titles.length === 1 && bodies.length === 1 && dark(n);
      },
    ]),
    // Theme and custom slides are copies that take slide 25's XML while their relationships are
    // renumbered: a reference from that XML (a picture, a link) would point at nothing.
    [25, 'refers to no relationship', () => !/\br:(embed|id|link)="/.test(xmlOf(25))],
    [27, 'baptism text', () => textOf(xmlOf(27)).includes('受洗')],
    ...[28, 29, 30].map((n): [number, string, () => boolean] => [
      n,
      'meetings: one line per day with a time, no wrap',
      () => {
        const found = meetingShapes(n);
        const lines = found.flatMap((s) => paragraphTexts(s).filter((p) => p.trim()));
        return (
          textOf(xmlOf(n)).includes('教會本週') &&
          found.length > 0 &&
          found.every((s) => bodyAttr(s, 'wrap') === 'none') &&
          lines.every((l) => MEETING_LINE.test(l) && MEETING_TIME.test(l))
        );
      },
    ]),
    [
      30,
      'the three meeting variants differ',
      () => new Set([28, 29, 30].map((n) => meetingShapes(n).map(text).join())).size === 3,
    ],
    [
      31,
      'staff meeting heading holds run 0, 同工會 and 年',
      () => {
        const h = shapeOfRun(31, 0);
        return /同工會/.test(text(h)) && /年/.test(text(h)) && (boxOf(h!)?.y ?? -1) >= 0;
      },
    ],
    [
      32,
      'rotation: run 0 in the shape with 清潔服事輪值表',
      () => textOf(xmlOf(32)).includes('服事輪值表') && text(shapeOfRun(32, 0)).includes('清潔服事輪值表'),
    ],
    [
      33,
      'testimony heading holds run 0; the body sits below it',
      () => {
        const h = shapeOfRun(33, 0);
        const [body] = [...shapesWith(xmlOf(33), '是見證'), ...shapesWith(xmlOf(33), '讓我們一起來')];
        return /下主日/.test(text(h)) && /見證分享/.test(text(h)) && !!body && boxOf(body)!.y >= boxOf(h!)!.cy;
      },
    ],
    [
      34,
      'roster headings hold runs 0 and 16',
      () => {
        const next = text(shapeOfRun(34, 0));
        const today = text(shapeOfRun(34, 16));
        return (
          next.includes('下主日') && next.includes('服事輪值') && today.includes('今日') && today.includes('清潔輪值')
        );
      },
    ],
    [
      35,
      'verse box "Google Shape;475;…" holds runs 16-19 after exactly 16 runs',
      () => {
        const verse = shapes(xmlOf(35)).find((s) => nameOf(s).startsWith('Google Shape;475;'));
        const runs = runsOf(35);
        const inside = runs.filter((r) => verse && r.at > verse.start && r.at < verse.end).map((r) => r.index);
        return (
          !!verse &&
          inside.slice(0, 4).join() === '16,17,18,19' &&
          boxOf(verse)!.cy >= 2000000 &&
          / sz="\d+"/.test(verse.text)
        );
      },
    ],
    [
      37,
      'doxology picture 486 and the doxology text',
      () => {
        const pic = elementById(xmlOf(37), 486);
        return (
          !!pic &&
          pic.text.startsWith('<p:pic>') &&
          nameOf(pic) === 'Google Shape;486;p37' &&
          shapes(xmlOf(37)).some((s) => /三一頌|DOXOLOGY/.test(text(s)))
        );
      },
    ],
  ];
  it.each(RULES)('slide %i: %s', (_slide, _what, check) => {
    expect(check()).toBe(true);
  });

  it('has 38 slides', () => {
    expect([...slides.keys()]).toEqual(Array.from({ length: 38 }, (_, i) => i + 1));
  });
});
