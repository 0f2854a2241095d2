// Hidden sections: which sections are left out of the deck. Two older boolean flags mirror
// two of the entries, so the list, the flags and the record are kept in step here.
import { isAnnouncementSectionId, isCustomSectionId, SLIDE_MAP } from './catalogue';
import { OPTION_SECTION_IDS } from './options';

const RETIRED_IDS: ReadonlySet<string> = new Set(['announcements', 'special_thanks', 'family_joy']);
const GROUP_IDS: ReadonlySet<string> = new Set(['family_time', 'announcements_group', 'doxology_benediction']);

function isHideable(id: string): boolean {
  return (
    isAnnouncementSectionId(id) ||
    isCustomSectionId(id) ||
    GROUP_IDS.has(id) ||
    OPTION_SECTION_IDS.has(id) ||
    SLIDE_MAP.has(id)
  );
}

/** The stored list cleaned up: trimmed known ids, first occurrence only, flags not applied. */
export function normaliseHiddenList(value: unknown): string[] {
  const result: string[] = [];
  if (!Array.isArray(value)) return result;
  for (const entry of value) {
    if (typeof entry !== 'string') continue;
    const id = entry.trim();
    if (!id || RETIRED_IDS.has(id) || !isHideable(id) || result.includes(id)) continue;
    result.push(id);
  }
  return result;
}

export interface HiddenSource {
  hiddenSections?: unknown;
  skipTestimonyWeek?: unknown;
  skipDepartmentReports?: unknown;
}

export function effectiveHiddenSections(record: HiddenSource): string[] {
  const list = normaliseHiddenList(record.hiddenSections);
  if (record.skipTestimonyWeek === true && !list.includes('testimony_week')) list.push('testimony_week');
  if (record.skipDepartmentReports === true && !list.includes('department_reports')) list.push('department_reports');
  return list;
}

export interface HiddenFields {
  hiddenSections: string[];
  skipTestimonyWeek: boolean;
  skipDepartmentReports: boolean;
}

/** The three fields that are always written together, derived from one list. */
export function hiddenFields(list: readonly string[]): HiddenFields {
  return {
    hiddenSections: [...list],
    skipTestimonyWeek: list.includes('testimony_week'),
    skipDepartmentReports: list.includes('department_reports'),
  };
}

/** Hides (appends) or shows (removes) ids on the stored list; flags follow the result. */
export function setSectionsHidden(current: unknown, ids: readonly string[], hidden: boolean): HiddenFields {
  const list = normaliseHiddenList(current);
  const next = hidden
    ? [...list, ...ids.filter((id, i) => !list.includes(id) && ids.indexOf(id) === i)]
    : list.filter((id) => !ids.includes(id));
  return hiddenFields(next);
}

export function isSectionVisible(hidden: readonly string[], id: string): boolean {
  return !hidden.includes(id);
}
