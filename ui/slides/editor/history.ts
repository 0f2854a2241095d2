// The editor's entry list with its undo and redo stacks: every change through the editor keeps
// a copy of the list before it, at most fifty; undo and redo swap lists between the stacks.
import { reindexSlides, type SlideEntry } from '../../presentation';

export const HISTORY_LIMIT = 50;

export interface EntryHistory {
  readonly entries: readonly SlideEntry[];
  readonly undo: readonly (readonly SlideEntry[])[];
  readonly redo: readonly (readonly SlideEntry[])[];
}

/** A copy of every entry with its own replacement maps and overrides. */
function snapshot(entries: readonly SlideEntry[]): SlideEntry[] {
  return entries.map((e) => ({
    ...e,
    ...(e.imageReplacements ? { imageReplacements: { ...e.imageReplacements } } : {}),
    ...(e.imagePreviewUrls ? { imagePreviewUrls: { ...e.imagePreviewUrls } } : {}),
    ...(e.shapeTextOverrides ? { shapeTextOverrides: { ...e.shapeTextOverrides } } : {}),
  }));
}

/** A list replaced wholesale (load, save, discard, reload): nothing to undo. */
export function freshHistory(entries: readonly SlideEntry[]): EntryHistory {
  return { entries: reindexSlides(entries), undo: [], redo: [] };
}

export function changeEntries(history: EntryHistory, next: readonly SlideEntry[]): EntryHistory {
  const undo = [...history.undo, snapshot(history.entries)].slice(-HISTORY_LIMIT);
  return { entries: reindexSlides(next), undo, redo: [] };
}

export function undoEntries(history: EntryHistory): EntryHistory {
  const last = history.undo.at(-1);
  if (!last) return history;
  return {
    entries: reindexSlides(last),
    undo: history.undo.slice(0, -1),
    redo: [...history.redo, snapshot(history.entries)].slice(-HISTORY_LIMIT),
  };
}

export function redoEntries(history: EntryHistory): EntryHistory {
  const next = history.redo.at(-1);
  if (!next) return history;
  return {
    entries: reindexSlides(next),
    undo: [...history.undo, snapshot(history.entries)].slice(-HISTORY_LIMIT),
    redo: history.redo.slice(0, -1),
  };
}
