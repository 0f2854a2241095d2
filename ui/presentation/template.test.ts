// The church's decks (server/assets) against the package rules the deck operations rely on, and
// the birthday and theme decks against what the composition does with them. Slide by slide
// rules of the Sunday template are in templateSlides.test.ts.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { officeCheck } from './fixtures/officeCheck';
import type { PptxFile } from './package';
import { listSlides } from './slides';
import { open } from './testing';
import {
  ASSETS_DIR,
  CHURCH_THEME_KEYS,
  churchBirthday,
  churchDecksFolder,
  churchTemplate,
  churchTheme,
} from './testing/churchTemplate';
import {
  announcementBoxes,
  backgroundColors,
  birthdayProblems,
  deckProblems,
  luminance,
} from './testing/templateRules';

const MONTHS = Array.from({ length: 12 }, (_, i) => i + 1);
const DECKS: [string, () => PptxFile, number][] = [
  ['template', churchTemplate, 38],
  ...MONTHS.map((m): [string, () => PptxFile, number] => [`birthday ${m}`, () => churchBirthday(m), 1]),
  ...CHURCH_THEME_KEYS.map((k): [string, () => PptxFile, number] => [`theme ${k}`, () => churchTheme(k), 1]),
];

async function onlySlide(file: PptxFile): Promise<string> {
  const pkg = await open(file);
  return pkg.text(listSlides(pkg)[0].slidePath)!;
}

describe('church decks', () => {
  it.each(DECKS)('%s keeps every package rule', async (_name, load, slides) => {
    expect(deckProblems(await open(load()), slides)).toEqual([]);
  });

  it('the template stays at most 2.5 MB', () => {
    expect(churchTemplate().bytes.length).toBeLessThanOrEqual(2.5 * 1024 * 1024);
  });

  it('the generator writes the same bytes on every run', () => {
    const again = mkdtempSync(join(tmpdir(), 'pelorin-decks-again-'));
    try {
      execFileSync('python3', ['-B', join(ASSETS_DIR, 'generate.py'), '--out', again], { stdio: 'pipe' });
      for (const name of ['template.pptx', 'birthday/07.pptx', 'themes/easter.pptx']) {
        const first = readFileSync(join(churchDecksFolder(), name));
        expect(readFileSync(join(again, name)).equals(first), name).toBe(true);
      }
    } finally {
      rmSync(again, { recursive: true, force: true });
    }
  }, 60_000);

  it.each(MONTHS)('birthday slide of month %i names its month and keeps the grid anchors', async (month) => {
    expect(birthdayProblems(await onlySlide(churchBirthday(month)), month)).toEqual([]);
  });

  it.each(CHURCH_THEME_KEYS)('theme %s has one title and one body box on a dark ground', async (key) => {
    const xml = await onlySlide(churchTheme(key));
    const { titles, bodies } = announcementBoxes(xml);
    expect([titles.length, bodies.length]).toEqual([1, 1]);
    expect(Math.max(...backgroundColors(xml).map(luminance))).toBeLessThan(0.35);
  });

  it('an office suite opens the template and a birthday and a theme deck, one PDF page per slide', () => {
    const packages = [
      { name: 'template', bytes: churchTemplate().bytes, slides: 38 },
      { name: 'birthday', bytes: churchBirthday(12).bytes, slides: 1 },
      { name: 'theme', bytes: churchTheme('christmas').bytes, slides: 1 },
    ];
    expect(officeCheck(packages)).toEqual([]);
  }, 300_000);
});
