// Names of the slides of fixtures/sample.pptx, in order; the screenshots carry these names.
export const SAMPLE_SLIDES = ['title', 'two-columns', 'cropped-picture', 'table', 'gradient', 'chinese'];

// Slides of fixtures/church.pptx shown in screenshots: the first slide of each section, at its
// position in that deck (make-church-fixture.mjs prints the positions it finds).
export const CHURCH_SLIDES = [
  { name: 'cover', section: 'cover', position: 1 },
  { name: 'scripture', section: 'scripture', position: 3 },
  { name: 'birthday-grid', section: 'birthday', position: 21 },
  { name: 'announcement', section: 'announcement:a1', position: 26 },
  { name: 'weekly-meetings', section: 'weekly_meetings', position: 31 },
  { name: 'roster', section: 'service_roster', position: 35 },
];
