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
