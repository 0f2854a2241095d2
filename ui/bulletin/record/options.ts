// Holiday, activity and special-report options: the keys stored in the record, the section id
// each stands for, and the announcement categories that move an item into such a section.

export type OptionKind = 'group' | 'holiday' | 'activity' | 'special_report';

export interface ThemeOption {
  readonly key: string;
  readonly sectionId: string;
  /** Title printed on the slide; part of the deck, so it stays in Chinese. Empty for headings. */
  readonly slideTitle: string;
  readonly kind: OptionKind;
}

const option = (key: string, sectionId: string, slideTitle: string, kind: OptionKind): ThemeOption => ({
  key,
  sectionId,
  slideTitle,
  kind,
});

export const THEME_OPTIONS: readonly ThemeOption[] = [
  option('holiday_celebration', 'holiday_celebrations', '', 'group'),
  option('christmas', 'theme:christmas', '聖誕', 'holiday'),
  option('new_year', 'theme:new-year', '跨年', 'holiday'),
  option('thanksgiving', 'theme:thanksgiving', '感恩', 'holiday'),
  option('easter', 'theme:easter', '復活', 'holiday'),
  option('mothers_day', 'theme:mother', '母親', 'holiday'),
  option('fathers_day', 'theme:father', '父親', 'holiday'),
  option('chinese_new_year', 'theme:cny', '中國新年', 'holiday'),
  option('good_friday', 'theme:good-friday', '受難日', 'holiday'),
  option('activities', 'activities', '', 'group'),
  option('special_meeting', 'theme:conference', '特會', 'activity'),
  option('retirement', 'theme:retreat', '退休會', 'activity'),
  option('outing', 'theme:outing', '郊遊', 'activity'),
  option('baptism', 'baptism', '受洗', 'activity'),
  option('special_report', 'special_reports', '', 'group'),
  option('thanks', 'theme:thanks', '感謝', 'special_report'),
  option('special_offering', 'theme:special-offering', '特別奉獻', 'special_report'),
  option('family_joy', 'theme:celebration', '家有喜事', 'special_report'),
];

const BY_KEY: ReadonlyMap<string, ThemeOption> = new Map(THEME_OPTIONS.map((o) => [o.key, o]));

export function themeOption(key: string): ThemeOption | undefined {
  return BY_KEY.get(key);
}

/** Section id of an option key; keys outside the table map to `theme:` + key. */
export function optionSectionId(key: string): string {
  return BY_KEY.get(key)?.sectionId ?? `theme:${key}`;
}

const CUSTOM_OPTION = /^custom_[a-z0-9]{6,40}$/;

export function isCustomOptionKey(key: string): boolean {
  return CUSTOM_OPTION.test(key);
}

export function isHolidayKey(key: string): boolean {
  return BY_KEY.get(key)?.kind === 'holiday';
}

export function isActivityKey(key: string): boolean {
  return BY_KEY.get(key)?.kind === 'activity';
}

/** The record's holiday choice, or '' when it names none or an unknown key. */
export function validHolidayKey(value: unknown): string {
  const key = typeof value === 'string' ? value.trim() : '';
  return isHolidayKey(key) || isCustomOptionKey(key) ? key : '';
}

/** The record's activity choice (including `baptism`), or '' when it names none. */
export function validActivityKey(value: unknown): string {
  const key = typeof value === 'string' ? value.trim() : '';
  return isActivityKey(key) || isCustomOptionKey(key) ? key : '';
}

/** The `theme:` ids of the option table, which are section ids in their own right. */
export const THEME_SECTION_IDS: readonly string[] = THEME_OPTIONS.map((o) => o.sectionId).filter((id) =>
  id.startsWith('theme:'),
);

/** Section ids that stand for options (headings, themes and `baptism`). */
export const OPTION_SECTION_IDS: ReadonlySet<string> = new Set([
  'holiday_celebrations',
  'activities',
  'special_reports',
  'baptism',
  ...THEME_SECTION_IDS,
]);

const CATEGORY_ALIASES: Readonly<Record<string, string>> = {
  'theme:holiday_celebrations': 'holiday_celebrations',
  'theme:holiday_celebration': 'holiday_celebrations',
  'theme:christmas': 'theme:christmas',
  'theme:new-year': 'theme:new-year',
  'theme:new_year': 'theme:new-year',
  'theme:thanksgiving': 'theme:thanksgiving',
  'theme:easter': 'theme:easter',
  'theme:mother': 'theme:mother',
  'theme:mothers_day': 'theme:mother',
  'theme:father': 'theme:father',
  'theme:fathers_day': 'theme:father',
  'theme:cny': 'theme:cny',
  'theme:chinese_new_year': 'theme:cny',
  'theme:good-friday': 'theme:good-friday',
  'theme:good_friday': 'theme:good-friday',
  'theme:activities': 'activities',
  'theme:conference': 'theme:conference',
  'theme:special_meeting': 'theme:conference',
  'theme:retreat': 'theme:retreat',
  'theme:retirement': 'theme:retreat',
  'theme:outing': 'theme:outing',
  'theme:baptism': 'baptism',
  'theme:special_reports': 'special_reports',
  'theme:special_report': 'special_reports',
  'theme:thanks': 'theme:thanks',
  'theme:special-offering': 'theme:special-offering',
  'theme:special_offering': 'theme:special-offering',
  'theme:celebration': 'theme:celebration',
  'theme:family_joy': 'theme:celebration',
};

/**
 * The special section an announcement category belongs to, or null for an ordinary
 * announcement that is listed among the announcements.
 */
export function themeCategorySection(category: unknown): string | null {
  const text = typeof category === 'string' ? category.trim() : '';
  const alias = CATEGORY_ALIASES[text];
  if (alias) return alias;
  if (text.startsWith('theme:')) {
    const key = text.slice('theme:'.length);
    const found = BY_KEY.get(key);
    if (found) return found.sectionId;
    if (isCustomOptionKey(key)) return optionSectionId(key);
  }
  return null;
}

/**
 * An item of a special section, not listed among the announcements: every `theme:` category,
 * also one whose option is unknown here. The service keeps such items when a list leaves them
 * out, so listing one would offer a removal that never happens.
 */
export function isThemeCategory(category: unknown): boolean {
  return typeof category === 'string' && category.trim().startsWith('theme:');
}

export const TEMPLATE_THEME_PREFIX = 'template:theme:';

/** `template:theme:` + key, standing for the service's built-in template of an option. */
export function templateThemeRef(key: string): string | null {
  const valid = isHolidayKey(key) || (isActivityKey(key) && key !== 'baptism') || isCustomOptionKey(key);
  return valid ? TEMPLATE_THEME_PREFIX + key : null;
}

/** The option key of a `template:theme:` reference, or null when it is not a valid one. */
export function templateThemeKey(ref: unknown): string | null {
  if (typeof ref !== 'string' || !ref.startsWith(TEMPLATE_THEME_PREFIX)) return null;
  const key = ref.slice(TEMPLATE_THEME_PREFIX.length);
  return templateThemeRef(key) ? key : null;
}
