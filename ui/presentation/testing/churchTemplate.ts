// The church's own decks (server/assets) for tests that run against the real template: the
// 38-slide Sunday template, the twelve birthday slides and the built-in theme slides. The
// generator (python3, standard library only) runs once per version of its sources: the decks
// land in a temporary folder named after a hash of those sources, which later test files and
// workers reuse. Node only (tests).
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pptxFile, type PptxFile } from '../package';

export const ASSETS_DIR = fileURLToPath(new URL('../../../server/assets/', import.meta.url));

/** The holiday and activity keys that have a built-in theme slide. */
export const CHURCH_THEME_KEYS = [
  'christmas',
  'new_year',
  'thanksgiving',
  'easter',
  'mothers_day',
  'fathers_day',
  'chinese_new_year',
  'good_friday',
  'special_meeting',
  'retirement',
  'outing',
] as const;
export type ChurchThemeKey = (typeof CHURCH_THEME_KEYS)[number];

function sourcesHash(): string {
  const hash = createHash('sha256');
  const files = [
    ...readdirSync(ASSETS_DIR).filter((n) => n.endsWith('.py')),
    ...readdirSync(join(ASSETS_DIR, 'pictures')).map((n) => `pictures/${n}`),
  ].sort();
  for (const name of files) hash.update(name).update(readFileSync(join(ASSETS_DIR, name)));
  return hash.digest('hex').slice(0, 16);
}

let folder: string | undefined;

/** The folder holding template.pptx, birthday/01..12.pptx and themes/<key>.pptx. */
export function churchDecksFolder(): string {
  if (folder) return folder;
  const target = join(tmpdir(), `pelorin-church-decks-${sourcesHash()}`);
  if (!existsSync(join(target, 'template.pptx'))) {
    const scratch = mkdtempSync(join(tmpdir(), 'pelorin-church-decks-'));
    execFileSync('python3', ['-B', join(ASSETS_DIR, 'generate.py'), '--out', scratch], {
      stdio: ['ignore', 'pipe', 'pipe'],
      timeout: 120_000,
    });
    try {
      renameSync(scratch, target);
    } catch {
      // Another worker finished first: its decks are the same bytes.
      rmSync(scratch, { recursive: true, force: true });
    }
  }
  folder = target;
  return folder;
}

function deck(relative: string): PptxFile {
  const path = join(churchDecksFolder(), relative);
  return pptxFile(new Uint8Array(readFileSync(path)), relative.split('/').pop());
}

export function churchTemplate(): PptxFile {
  return deck('template.pptx');
}

/** The birthday slide of a month (1..12), its title naming that month. */
export function churchBirthday(month: number): PptxFile {
  return deck(`birthday/${String(month).padStart(2, '0')}.pptx`);
}

export function churchTheme(key: ChurchThemeKey): PptxFile {
  return deck(`themes/${key}.pptx`);
}
