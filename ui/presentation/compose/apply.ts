// Applying merged slide patches to a deck: every filler of a slide in a fixed order, then the
// template repairs, on an opened package that the composition writes once at the end.
import type { OpenPackage } from '../package';
import { listSlides } from '../slides';
import { applyIndexedTextReplacementsToSlideXml } from '../slideXml';
import { fillBirthdaySlide } from './birthday';
import {
  fillChineseScripture,
  fillCoverLine,
  fillEnglishScripture,
  fillPreServiceName,
  fillScriptureReference,
  fitVerse,
} from './fillers';
import type { SlidePatch } from './patches';
import { REPAIRED_SLIDES, repairTemplateSlide } from './repairs';

export function templateSlidePath(slideNumber: number): string {
  return `ppt/slides/slide${slideNumber}.xml`;
}

/** The fillers of one patch, in their order, on one slide's XML. */
export function applySlidePatch(xml: string, patch: SlidePatch): string {
  if (patch.coverLine) xml = fillCoverLine(xml, patch.coverLine.serviceDate, patch.coverLine.serviceTime);
  if (patch.preServiceChairName) xml = fillPreServiceName(xml, patch.preServiceChairName);
  if (patch.birthdayNames !== undefined) xml = fillBirthdaySlide(xml, patch.birthdayNames);
  if (patch.replacements?.length) xml = applyIndexedTextReplacementsToSlideXml(xml, patch.replacements);
  if (patch.fitVerseOfWeek) xml = fitVerse(xml);
  if (patch.scriptureChineseBody !== undefined) {
    xml = fillChineseScripture(xml, patch.scriptureChineseBody, patch.scriptureChineseFontPt ?? 33);
  }
  if (patch.scriptureSlide6)
    xml = fillEnglishScripture(xml, patch.scriptureSlide6.englishLines, patch.scriptureSlide6.fontPt);
  if (patch.scriptureReferenceOnly)
    xml = fillScriptureReference(xml, patch.scriptureReferenceOnly.slide, patch.scriptureReferenceOnly.text);
  return xml;
}

function slidePathsByNumber(pkg: OpenPackage): Map<number, string> {
  return new Map(listSlides(pkg).map((s) => [s.slideInFile, s.slidePath]));
}

/** Applies patches to the slides that exist, then repairs the template slides that exist. */
export function applyPatches(pkg: OpenPackage, patches: readonly SlidePatch[]): void {
  const paths = slidePathsByNumber(pkg);
  for (const patch of patches) {
    const path = paths.get(patch.slideNumber) ?? templateSlidePath(patch.slideNumber);
    const xml = pkg.text(path);
    if (xml !== undefined) pkg.setText(path, applySlidePatch(xml, patch));
  }
  for (const n of REPAIRED_SLIDES) {
    const path = paths.get(n) ?? templateSlidePath(n);
    const xml = pkg.text(path);
    if (xml !== undefined) pkg.setText(path, repairTemplateSlide(n, xml));
  }
}
