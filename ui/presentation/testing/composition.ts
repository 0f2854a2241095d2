// Composition against the church's real decks with the service requests answered in memory:
// for the tests of the composition and of the screens built on it. Node only (tests).
import { normaliseRecordOnLoad, type BulletinRecord } from '../../bulletin/record/index';
import type { BuildDeps } from '../compose/build';
import { fixture } from '../fixtures/load';
import { RICH_SAMPLE_NOW, RICH_SAMPLE_SCRIPTURE } from '../fixtures/richBulletin';
import type { PptxSource } from '../package';
import { churchBirthday, churchTemplate, churchTheme, CHURCH_THEME_KEYS, type ChurchThemeKey } from './churchTemplate';

/** The default doxology video of the application, as the interface passes it in. */
export const TEST_DOXOLOGY_VIDEO_ID = 'pLV8b0ycWZs';

const isThemeKey = (key: string): key is ChurchThemeKey => (CHURCH_THEME_KEYS as readonly string[]).includes(key);

/** Service requests answered from the church decks and the given stored files. */
export function churchDeps(
  blobs: Readonly<Record<string, PptxSource>> = {},
  overrides: Partial<BuildDeps> = {},
): BuildDeps {
  return {
    fetchTemplate: async () => churchTemplate(),
    fetchBirthdayTemplate: async (month) => churchBirthday(month),
    fetchThemeTemplate: async (key) => {
      if (!isThemeKey(key)) throw new Error('not_found');
      return churchTheme(key);
    },
    fetchBlob: async (blobId) => {
      const blob = blobs[blobId];
      if (!blob) throw new Error('not_found');
      return blob;
    },
    fetchScriptureBodies: async () => null,
    defaultDoxologyVideoId: TEST_DOXOLOGY_VIDEO_ID,
    warn: () => undefined,
    ...overrides,
  };
}

/** The requests the rich sample bulletin needs: its passage and its merged message package. */
export function richSampleDeps(overrides: Partial<BuildDeps> = {}): BuildDeps {
  return churchDeps(
    { 'blob-message': fixture('pptxgenjs') },
    { fetchScriptureBodies: async () => RICH_SAMPLE_SCRIPTURE, now: RICH_SAMPLE_NOW, ...overrides },
  );
}

/** Reference date of test bulletins (their birthday month falls back to June). */
export const TEST_NOW = new Date(2026, 5, 1);

/** A loaded bulletin; without announcements of its own it has none (not the two samples). */
export function testBulletin(fields: Record<string, unknown> = {}): BulletinRecord {
  const b = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', ...fields }, {}, TEST_NOW);
  if (!fields.announcements) b.announcements = [];
  return b;
}
