// Slide-list operations of the editor on its entry list: reorder, add after, skip one or a
// batch, backgrounds, and a slide's XML replaced or reset. Each answers a new list.
import { createSlidePlaceholder, slideIdentity, type SlideEntry } from '../../presentation';

export function moveSlide(entries: readonly SlideEntry[], from: number, to: number): SlideEntry[] {
  const next = [...entries];
  if (from < 0 || from >= next.length || to < 0 || to >= next.length || from === to) return next;
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

export function canAddAfter(entry: SlideEntry | undefined): boolean {
  return !!entry && (!!entry.slidePath || !!entry.duplicateFromPath || !!entry.pending);
}

/** A blank or duplicated slide right after the one at `at`, or undefined when not allowed. */
export function addSlideAfter(entries: readonly SlideEntry[], at: number, blank: boolean): SlideEntry[] | undefined {
  const source = entries[at];
  if (!canAddAfter(source)) return undefined;
  const insertAfterPath = source.isNew ? source.insertAfterPath : source.slidePath;
  const placeholder = createSlidePlaceholder(source, { blank, insertAfterPath: insertAfterPath ?? null });
  return [...entries.slice(0, at + 1), placeholder, ...entries.slice(at + 1)];
}

export function canSkip(entries: readonly SlideEntry[], at: number): boolean {
  const entry = entries[at];
  return !!entry && (!!entry.isNew || !!entry.pending || entries.length > 1);
}

/** Where the focus goes when the slide at `skipped` leaves the list. */
export function focusAfterSkip(focus: number, skipped: number, length: number): number {
  const moved = focus >= skipped && focus > 0 ? focus - 1 : focus;
  return Math.max(0, Math.min(moved, length - 1));
}

export type BatchRefusal = 'none' | 'all' | 'fileLast';

/** The refusal of a batch skip, if any: nothing chosen, everything chosen, or a file's last slide. */
export function batchSkipRefusal(
  entries: readonly SlideEntry[],
  chosen: ReadonlySet<string>,
): BatchRefusal | undefined {
  const picked = entries.filter((e) => chosen.has(slideIdentity(e)));
  if (!picked.length) return 'none';
  if (picked.length >= entries.length) return 'all';
  const stored = (e: SlideEntry) => !e.isNew && !!e.slidePath;
  const files = new Set(entries.filter(stored).map((e) => e.sourceFile));
  for (const file of files) {
    const ofFile = entries.filter((e) => stored(e) && e.sourceFile === file);
    if (ofFile.every((e) => chosen.has(slideIdentity(e)))) return 'fileLast';
  }
  return undefined;
}

export function withoutSlides(entries: readonly SlideEntry[], chosen: ReadonlySet<string>): SlideEntry[] {
  return entries.filter((e) => !chosen.has(slideIdentity(e)));
}

export function updateEntry(
  entries: readonly SlideEntry[],
  at: number,
  change: (entry: SlideEntry) => SlideEntry,
): SlideEntry[] {
  return entries.map((e, i) => (i === at ? change(e) : e));
}

/** A changed slide XML becomes the override; typed-text overrides are folded into it. */
export function withSlideXml(entry: SlideEntry, xml: string): SlideEntry {
  const { shapeTextOverrides: _dropped, ...rest } = entry;
  return { ...rest, slideXmlOverride: xml };
}

export function resetSlideEdits(entry: SlideEntry): SlideEntry {
  const { slideXmlOverride: _xml, shapeTextOverrides: _texts, ...rest } = entry;
  return rest;
}

export function withBackgroundColour(entry: SlideEntry, colour: string): SlideEntry {
  const { backgroundReplacement: _image, backgroundPreviewUrl: _preview, ...rest } = entry;
  return { ...rest, backgroundKind: 'solid', backgroundColor: colour.replace(/^#/, '').toUpperCase() };
}

export function withBackgroundImage(entry: SlideEntry, image: Blob, previewUrl: string): SlideEntry {
  const { backgroundColor: _colour, ...rest } = entry;
  return { ...rest, backgroundKind: 'image', backgroundReplacement: image, backgroundPreviewUrl: previewUrl };
}

export function withPictureReplaced(entry: SlideEntry, mediaPath: string, image: Blob, previewUrl: string): SlideEntry {
  return {
    ...entry,
    imageReplacements: { ...entry.imageReplacements, [mediaPath]: image },
    imagePreviewUrls: { ...entry.imagePreviewUrls, [mediaPath]: previewUrl },
  };
}
