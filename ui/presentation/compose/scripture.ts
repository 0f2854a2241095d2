// Scripture pages: the passage is asked for once per composition, and each page beyond the
// first becomes a copy of the Chinese or English scripture slide, all set at one size.
import type { BulletinRecord } from '../../bulletin/record/index';
import type { OpenPackage } from '../package';
import { duplicateSlide } from '../slides';
import { applyIndexedTextReplacementsToSlideXml } from '../slideXml';
import { templateSlidePath } from './apply';
import { fillChineseScripture, fillEnglishScripture } from './fillers';
import { chineseDeckSize, englishDeckSize, englishPageLines } from './fit';
import { mergePatches, overridePatches, type ScriptureBodies } from './patches';

export type FetchScriptureBodies = (book: string, reference: string) => Promise<ScriptureBodies | null>;

const AUTHORISATION = /unauthori[sz]ed|401|forbidden|403/i;

/**
 * The passage's pages, or null. A refused authorisation fails the composition (the user must
 * sign in again); any other failure only leaves the template's sample passage in place.
 */
export async function fetchScripture(b: BulletinRecord, fetch: FetchScriptureBodies): Promise<ScriptureBodies | null> {
  const book = (b.scriptureBook ?? '').trim();
  const reference = (b.scriptureReference ?? '').trim();
  if (!book || !reference) return null;
  try {
    const bodies = await fetch(book, reference);
    if (!bodies) return null;
    return {
      chinesePages: Array.isArray(bodies.chinesePages) ? bodies.chinesePages.filter((p) => typeof p === 'string') : [],
      englishPages: Array.isArray(bodies.englishPages) ? bodies.englishPages : [],
    };
  } catch (error) {
    if (AUTHORISATION.test(error instanceof Error ? error.message : String(error))) throw error;
    return null;
  }
}

function expand(
  pkg: OpenPackage,
  slideNumber: number,
  pages: number,
  write: (xml: string, page: number) => string,
): void {
  const slide = templateSlidePath(slideNumber);
  const xml = pkg.text(slide);
  if (xml === undefined || !pages) return;
  pkg.setText(slide, write(xml, 0));
  let previous = slide;
  for (let page = 1; page < pages; page++) {
    const copy = duplicateSlide(pkg, slide, { insertAfterPath: previous });
    pkg.setText(copy, write(pkg.text(copy)!, page));
    previous = copy;
  }
}

/** Slide 5 and copies for the Chinese pages, slide 6 and copies for the English ones. */
export function expandScripturePages(pkg: OpenPackage, bodies: ScriptureBodies): void {
  const chinese = bodies.chinesePages.filter((p) => p.trim());
  const chineseSize = chineseDeckSize(bodies.chinesePages);
  expand(pkg, 5, chinese.length, (xml, i) => fillChineseScripture(xml, chinese[i], chineseSize));
  const english = bodies.englishPages.map(englishPageLines).filter((lines) => lines.some((l) => l.trim()));
  const englishSize = englishDeckSize(bodies.englishPages);
  expand(pkg, 6, english.length, (xml, i) => fillEnglishScripture(xml, english[i], englishSize));
}

const EXPANDED_SLIDES = new Set([5, 6]);

/**
 * Puts the record's text overrides of the scripture slides back after the passage was written
 * over them. Only those slides: on every other slide the overrides are already in place, and
 * counting runs again after a filler emptied some would move an override onto another run.
 */
export function reapplyScriptureOverrides(pkg: OpenPackage, b: BulletinRecord): void {
  for (const patch of mergePatches(overridePatches(b))) {
    if (!EXPANDED_SLIDES.has(patch.slideNumber)) continue;
    const path = templateSlidePath(patch.slideNumber);
    const xml = pkg.text(path);
    if (xml !== undefined) pkg.setText(path, applyIndexedTextReplacementsToSlideXml(xml, patch.replacements ?? []));
  }
}
