// Roster names travel as one text (one name per line) but are edited as rows, and roster
// people carry an optional honorific after the name. These rules decide what a row edit or a
// title choice writes back, so that an untouched entry never changes on its own.

export const MAX_ROSTER_NAMES = 8;

/** Names of a stored text: split at line breaks, commas and ideographic commas; at most 8. */
export function splitNames(text: string): string[] {
  return text
    .split(/[\r\n,，、]+/)
    .map((part) => part.trim())
    .filter(Boolean)
    .slice(0, MAX_ROSTER_NAMES);
}

/** The rows the list editor shows: one per name, at least one. */
export function nameRows(text: string): string[] {
  const names = splitNames(text);
  return names.length > 0 ? names : [''];
}

export function joinNames(rows: readonly string[]): string {
  return rows
    .map((row) => row.trim())
    .filter(Boolean)
    .slice(0, MAX_ROSTER_NAMES)
    .join('\n');
}

/** Rows that differ from the stored text only in empty rows need not be replaced. */
export function sameNames(rows: readonly string[], text: string): boolean {
  return joinNames(rows) === joinNames(splitNames(text));
}

export const HONORIFICS = ['弟兄', '姐妹'] as const;
export type ShownTitle = '' | (typeof HONORIFICS)[number];

const STORED_HONORIFIC = /^(.*?)\s*(姊妹|姐妹|弟兄|師母|师母)$/u;

interface PersonText {
  readonly name: string;
  /** The honorific as stored ("师母" read as "師母"), or empty. */
  readonly honorific: string;
}

export function parsePerson(stored: string): PersonText {
  const text = stored.trim();
  const match = STORED_HONORIFIC.exec(text);
  if (!match) return { name: text, honorific: '' };
  return { name: match[1].trim(), honorific: match[2] === '师母' ? '師母' : match[2] };
}

/** The title the selector shows: "姊妹" as "姐妹"; "師母" is not offered and shows as none. */
export function shownTitle(person: PersonText): ShownTitle {
  if (person.honorific === '弟兄') return '弟兄';
  if (person.honorific === '姐妹' || person.honorific === '姊妹') return '姐妹';
  return '';
}

/**
 * The text to store for a typed name and title, or null when nothing should be written.
 * A stored "師母" or "姊妹" survives a commit that keeps the name and shows no other title.
 */
export function composePerson(stored: string, typedName: string, title: ShownTitle): string | null {
  const name = typedName.trim();
  const current = parsePerson(stored);
  let next: string;
  if (!name) next = '';
  else if (title) next = `${name} ${title}`;
  else if (name === current.name && (current.honorific === '師母' || current.honorific === '姊妹'))
    next = stored.trim();
  else next = name;
  return next === stored ? null : next;
}
