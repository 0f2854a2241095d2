// The presentation engine: PowerPoint packages opened, inspected, edited, merged and written.
export { PptxError } from './errors';
export {
  OpenPackage,
  PPTX_MIME,
  DEFAULT_PACKAGE_NAME,
  pptxFile,
  toBlob,
  sourceBytes,
  type PptxFile,
  type PptxSource,
} from './package';
export { zipLimits } from './zip';
export { loadCachedPackage } from './cache';
export { checkPackage } from './checkPackage';
export {
  listPptxSlidesInPresentationOrder,
  listSlides,
  duplicateSlideInPptx,
  duplicateSlide,
  deleteSlidesFromPptx,
  deleteSlides,
  reorderSlidesInPptx,
  reorderSlides,
  type SlideRef,
  type DuplicateOptions,
} from './slides';
export {
  extractTexts,
  clearSlideTexts,
  applyTextsToSlideXml,
  applyIndexedTextReplacementsToSlideXml,
  readSectionMarker,
  writeSectionMarker,
  removeSectionMarkers,
  type IndexedTextReplacement,
} from './slideXml';
export {
  applyShapeTextOverride,
  findTextShapes,
  normaliseOverride,
  overridesEqual,
  overrideHasStyle,
  overrideFromParagraphs,
  type ShapeTextOverride,
  type ShapeTextRecord,
  type RenderedParagraph,
} from './shapeText';
export {
  parsePptxSlidesDetailed,
  summariseSlides,
  createSlidePlaceholder,
  reindexSlides,
  slideIdentity,
  slidesStructureEqual,
  slidesContentEqual,
  slideDisplayImageUrl,
  revokeSlideUrls,
  type SlideEntry,
  type BackgroundKind,
} from './entries';
export {
  applySlidesToPptx,
  applyShapeTextEditsToPptx,
  applyShapeTextOverrides,
  applySlideXmlOverridesToPptx,
  applyImageReplacementsToPptx,
  applyBackgroundEditsToPptx,
  applySlideEditsToPptx,
  editSlideInPackage,
  insertPictureIntoSlide,
  readSlideSize,
  type SlideMutator,
  type SlideSize,
  type PercentBox,
} from './edits';
export { cropImageBlob, setImageHandles, type ImageHandles, type CropRect } from './media';
export {
  mergeMiniPresentation,
  applyMiniPresentations,
  extractSlidesByIndex,
  extractSlidesBySlideInFile,
  isWellFormedPresentation,
  MergeContext,
  type MergeEntry,
} from './merge';
export {
  buildDeckPlan,
  deckPlanOf,
  assignSections,
  hiddenSlidePositions,
  firstWorshipSlide,
  worshipSlides,
  firstSlideOfSection,
  slidesOfSection,
  sectionOfPosition,
  familySectionSet,
  orderFamilyTime,
  familyTimeOrder,
  type DeckPlan,
  type PlannedSlide,
  type FamilyOrderInput,
} from './deckPlan';
// Literal-tag reading for the slide engine, which draws slides from the same parts.
export { attr, decodeEntities, escapeXml, findElement, findElements, type Found } from './xml';
export { parseRelationships, relsPartName, resolveTarget, isRelType, appendHyperlink, type Relationship } from './rels';
export { imageHandles, pictureType } from './media';
export { PRESENTATION_PART, DEFAULT_SLIDE_SIZE, readSldSz } from './presentationXml';
export {
  composeBulletinDeck,
  buildSectionSourceDeck,
  buildPreviewDeck,
  buildDeckAndPlan,
  buildBulletinDownload,
  loadSectionPackages,
  downloadFileName,
  fetchDoxologyAudio,
  collectSectionPackageIds,
  announcementsWithSlides,
  compositionFingerprint,
  clearThemeTemplateCache,
  type ComposeDeps,
  type BuildDeps,
  type DownloadMode,
  type AudioDeps,
  type AudioState,
  type SectionPackages,
  type ComposeOptions,
  type ScriptureBodies,
} from './compose/index';
export {
  sectionDeckLabel,
  sectionFileName,
  buildSectionDeck,
  anchorWithOverride,
  storedPackageId,
  saveSectionDeck,
  uploadSectionPackage,
  resetSection,
  type SectionNames,
  type SectionDeckDeps,
  type SectionStoreDeps,
  type UploadMeta,
  type NamedPackage,
} from './section/index';
