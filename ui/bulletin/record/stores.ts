// Data that other parts of the workspace load later (the service rotation and the holiday and
// activity templates). The record rules use them when they are present and skip them when not.
import type { RosterField } from './fields';

export type RosterValues = Partial<Record<RosterField, string>>;

export interface RosterStore {
  /** The rotation's values for the week of a service date, or null when it has no such week. */
  valuesFor(serviceDate: string): RosterValues | null;
  /** Whether the rotation has a week on or after the date. */
  hasWeekOnOrAfter(serviceDate: string): boolean;
  /** Keeps the local copy of the rotation in step with an edit of a roster text. */
  updateLocal?(serviceDate: string, field: RosterField, value: string): void;
  /** Of two names for the same slot, the one to keep (e.g. the one with an honorific); null when they differ. */
  preferName?(recordValue: string, rosterValue: string): string | null;
}

export interface RecordStores {
  roster?: RosterStore;
  /** Holiday and activity option key → blob id of its template presentation. */
  themeTemplates?: ReadonlyMap<string, string>;
}
