// Baptism is one of the activities: its replacement slides are kept under `baptism`, and it is
// shown, selected and listed as the `activities` section.
import { hasTemplateSlides } from './catalogue';
import { validActivityKey } from './options';

/** The section that shows an id: `baptism` is shown as `activities`, every other id as itself. */
export function shownSectionOf(id: string): string {
  return id === 'baptism' ? 'activities' : id;
}

/** The key under which a section's replacement slides are kept (`baptism` for a baptism activity). */
export function slidesSectionKey(sectionId: string, activitySelection: string): string {
  return sectionId === 'activities' && validActivityKey(activitySelection) === 'baptism' ? 'baptism' : sectionId;
}

/** The slides key of a section, or null when the section has no slides of its own to edit. */
export function slidesKeyOf(sectionId: string, activitySelection: string): string | null {
  const key = slidesSectionKey(sectionId, activitySelection);
  return hasTemplateSlides(key) ? key : null;
}
