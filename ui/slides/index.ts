// The slide engine: slides read into a drawable model, drawn at any size, edited in place.
export type {
  RenderModel,
  Layer,
  BackgroundLayer,
  ImageLayer,
  TableLayer,
  ShapeLayer,
  Paragraph,
  Run,
  SlideSize,
  Crop,
} from './model';
export { EMPTY_MODEL } from './model';
export { readSlideModel, releaseModel, autoFitFactor } from './reader';
export {
  listElements,
  findElementById,
  replaceElement,
  removeElement,
  appendElement,
  nextElementId,
  readBox,
  writeBox,
  percentToEmu,
  parseSlideSize,
  aspectRatio,
  type SlideElement,
  type EmuBox,
} from './elements';
export {
  loadSlideModel,
  peekSlideModel,
  retainSlideModel,
  preloadSlides,
  dropSlideModels,
  type SlideRequest,
} from './cache';
export { loadSlideFonts } from './fonts';
export { SlideView, type SlideViewProps, type SlideViewEntry, type TextSelection } from './SlideView';
export { SlideThumbnail, SlideEntryPreview, canDrawFromPackage } from './SlideThumbnail';
export { TEXT_PENDING_EVENT, FLUSH_TEXT_EVENT, RIBBON_ATTRIBUTE } from './TextEditor';
export { MIN_SIZE, REPORT_THRESHOLD, type PercentBox, type Handle } from './drag';
export { SlideEditor, type SlideEditorProps } from './editor/index';
