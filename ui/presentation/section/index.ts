// One section edited as its own small presentation: built, saved, replaced by an upload, reset.
export { sectionDeckLabel, sectionFileName, chosenOption, type SectionNames } from './label';
export { buildSectionDeck, anchorWithOverride, storedPackageId, type SectionDeckDeps } from './build';
export {
  saveSectionDeck,
  uploadSectionPackage,
  resetSection,
  type SectionStoreDeps,
  type UploadMeta,
  type NamedPackage,
} from './save';
