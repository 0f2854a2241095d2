// Data that other parts of the workspace load later (the service rotation and the holiday and
// activity templates). The record rules use them when they are present and skip them when not.
import type { BulletinRecord, RosterField } from './fields';

export type RosterValues = Partial<Record<RosterField, string>>;

export interface RosterStore {
  /** What the rotation writes into a record of that service date (only the fields it sets), or null. */
  valuesFor(serviceDate: string): RosterValues | null;
  /** Whether the rotation has a week on or after the date. */
  hasWeekOnOrAfter(serviceDate: string): boolean;
  /** Keeps the local copy of the rotation in step with an edit of a roster text. */
  rememberEdit?(record: BulletinRecord): void;
  /** Of two names for the same slot, the one to keep (e.g. the one with an honorific); null when they differ. */
  preferName?(recordValue: string, rosterValue: string): string | null;
}

export interface RecordStores {
  roster?: RosterStore;
  /** Holiday and activity option key → blob id of its template presentation. */
  themeTemplates?: ReadonlyMap<string, string>;
}
