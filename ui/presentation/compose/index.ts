// Deck composition: the bulletin's deck built from the church's template, with the slide
// fillers and text fitting it uses. Service requests are passed in (`BuildDeps`).
export { composeBulletinDeck, buildSectionSourceDeck, type ComposeDeps } from './compose';
export {
  buildPreviewDeck,
  buildDeckAndPlan,
  buildBulletinDownload,
  loadSectionPackages,
  downloadFileName,
  type BuildDeps,
  type DownloadMode,
} from './build';
export { fetchDoxologyAudio, type AudioDeps, type AudioState } from './audio';
export { collectSectionPackageIds, type SectionPackages } from './sectionPackages';
export { announcementsWithSlides, deletionSet, type ComposeOptions } from './selection';
export { compositionFingerprint } from './fingerprint';
export { slidePatches, mergePatches, formatAmount, type SlidePatch, type ScriptureBodies } from './patches';
export { clearThemeTemplateCache } from './themeCache';
