// What the stepper lists: one entry per section of the record's flat section tree, with the
// marks the list draws, plus the rules that turn a click into the section to select.
import {
  type BulletinRecord,
  type FlatSection,
  type SectionNode,
  customItemId,
  effectiveHiddenSections,
  flattenSectionTree,
  hasTemplateSlides,
  isSortableFamilySection,
  recordSectionTree,
  validActivityKey,
  validHolidayKey,
} from '../record';

export interface StepperEntry extends FlatSection {
  readonly readonly: boolean;
  readonly visible: boolean;
  readonly hasTemplateSlides: boolean;
  readonly hasPptxOverride: boolean;
  readonly customTitle?: string;
  /** "1", "2", … for top-level entries, "·" for deeper ones. */
  readonly number: string;
}

function templateFlags(record: BulletinRecord, id: string): [boolean, boolean] {
  if (id === 'holiday_celebrations') {
    const chosen = validHolidayKey(record.holidayCelebration) !== '';
    return [chosen, chosen && !!record.holidayCelebrationBlobId];
  }
  if (id === 'activities') {
    const activity = validActivityKey(record.activitySelection);
    if (activity === 'baptism') return [true, !!record.sectionPptxOverrides.baptism];
    return [activity !== '', activity !== '' && !!record.activityBlobId];
  }
  return [hasTemplateSlides(id), !!record.sectionPptxOverrides[id]];
}

export function stepperEntries(record: BulletinRecord): StepperEntry[] {
  const hidden = effectiveHiddenSections(record);
  let top = 0;
  return flattenSectionTree(recordSectionTree(record)).map((flat) => {
    const [withSlides, withOverride] = templateFlags(record, flat.id);
    const customId = customItemId(flat.id);
    const custom = customId === null ? undefined : record.customSlides.find((c) => c.id === customId);
    return {
      ...flat,
      readonly: flat.id !== 'doxology' && (flat.editableStepId === null || flat.groupOnly),
      visible: !hidden.includes(flat.id),
      hasTemplateSlides: withSlides,
      hasPptxOverride: withOverride,
      ...(custom ? { customTitle: custom.title } : {}),
      number: flat.depth === 0 ? String(++top) : '·',
    };
  });
}

/** The reorderable block: the run of consecutive depth-1 sortable entries. */
export function sortableBlock(entries: readonly StepperEntry[]): { start: number; ids: string[] } | null {
  const start = entries.findIndex((e) => e.depth === 1 && isSortableFamilySection(e.id));
  if (start < 0) return null;
  const ids: string[] = [];
  for (let i = start; i < entries.length && entries[i].depth === 1 && isSortableFamilySection(entries[i].id); i++) {
    ids.push(entries[i].id);
  }
  return { start, ids };
}

/**
 * The section that selecting an entry selects. Groups resolve to their first visible,
 * selectable descendant, else to the next visible selectable entry after the group.
 */
export function resolveSelection(entries: readonly StepperEntry[], id: string): string {
  const index = entries.findIndex((e) => e.id === id);
  if (index < 0) return id;
  const isGroup = (e: StepperEntry) => e.groupOnly || e.id === 'announcements_group';
  if (!isGroup(entries[index])) return id;
  const end = descendantsEnd(entries, index);
  for (let i = index + 1; i < end; i++) {
    if (!entries[i].groupOnly && entries[i].visible) return entries[i].id;
  }
  for (let i = end; i < entries.length; i++) {
    const e = entries[i];
    if (isGroup(e)) {
      const inner = resolveSelection(entries, e.id);
      if (inner !== e.id) return inner;
      i = descendantsEnd(entries, i) - 1;
    } else if (e.visible) return e.id;
  }
  return id;
}

function descendantsEnd(entries: readonly StepperEntry[], index: number): number {
  let end = index + 1;
  while (end < entries.length && entries[end].depth > entries[index].depth) end++;
  return end;
}

function findNode(nodes: readonly SectionNode[], id: string, path: string[] = []): [SectionNode, string[]] | null {
  for (const node of nodes) {
    if (node.id === id) return [node, path];
    const inner = findNode(node.children, id, [...path, node.id]);
    if (inner) return inner;
  }
  return null;
}

function descendants(node: SectionNode): string[] {
  return node.children.flatMap((child) => [child.id, ...descendants(child)]);
}

/** Ids a hide or show of one entry touches: itself and its descendants, and when showing its ancestors. */
export function affectedIds(record: BulletinRecord, id: string, hide: boolean): string[] {
  const found = findNode(recordSectionTree(record), id);
  if (!found) return [id];
  const [node, ancestors] = found;
  return [id, ...descendants(node), ...(hide ? [] : ancestors)];
}
