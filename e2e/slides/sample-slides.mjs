// Names of the slides of fixtures/sample.pptx, in order; the screenshots carry these names.
export const SAMPLE_SLIDES = ['title', 'two-columns', 'cropped-picture', 'table', 'gradient', 'chinese'];
