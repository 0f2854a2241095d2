// Helpers shared by the tests of this folder.
import { checkPackage } from './checkPackage';
import { OpenPackage, type PptxSource } from './package';
import { listSlides } from './slides';
import { extractTexts } from './slideXml';

export async function open(source: PptxSource): Promise<OpenPackage> {
  return OpenPackage.open(source);
}

/** The first text of every slide in presentation order. */
export async function deckTexts(source: PptxSource): Promise<string[]> {
  const pkg = await open(source);
  return listSlides(pkg).map((s) => extractTexts(pkg.text(s.slidePath)!).join(' | '));
}

export async function problems(source: PptxSource): Promise<string[]> {
  return checkPackage(await open(source));
}

// The church's decks and a bulletin with every field filled, for tests here and in the
// screens built on the composition.
export { churchTemplate, churchBirthday, churchTheme, CHURCH_THEME_KEYS } from './testing/churchTemplate';
export { churchDeps, richSampleDeps, TEST_DOXOLOGY_VIDEO_ID } from './testing/composition';
export {
  richSampleBulletin,
  RICH_SAMPLE_NOW,
  RICH_SAMPLE_SCRIPTURE,
  RICH_SAMPLE_TEXTS,
  TEMPLATE_SAMPLE_TEXTS,
} from './fixtures/richBulletin';

// Packages made by other programs, a one-pixel picture, and the office-suite check.
export { fixture } from './fixtures/load';
export { PNG_1PX } from './fixtures/handmade';
export { officeCheck } from './fixtures/officeCheck';
