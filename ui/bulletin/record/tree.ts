// The section tree of one record: the catalogue with the record's announcements and custom
// sections put in, and the family time in the user's order. The stepper, the preview and the
// editors all select sections from it.
import {
  announcementSectionId,
  type CatalogueNode,
  customSectionId,
  isAnnouncementSectionId,
  isCustomSectionId,
  SECTION_TREE,
  type StepId,
} from './catalogue';
import { effectiveFamilyOrder, listedAnnouncementIds } from './family';
import type { BulletinRecord, CustomSection } from './fields';
import { isThemeCategory } from './options';

export interface SectionNode {
  id: string;
  labelKey: string;
  /** Own label (an announcement's or custom section's title); null means: use labelKey. */
  label: string | null;
  /** For an announcement without a title: its 1-based position among the listed ones. */
  ordinal?: number;
  editableStepId: StepId | null;
  groupOnly: boolean;
  children: SectionNode[];
}

export interface FlatSection {
  id: string;
  labelKey: string;
  label: string | null;
  ordinal?: number;
  editableStepId: StepId | null;
  depth: number;
  groupOnly: boolean;
  hasChildren: boolean;
}

type TreeSource = Pick<BulletinRecord, 'announcements' | 'customSlides' | 'familySectionOrder'>;

function copy(node: CatalogueNode): SectionNode {
  return {
    id: node.id,
    labelKey: `bulletin.sections.${node.id}`,
    label: null,
    editableStepId: node.step,
    groupOnly: node.groupOnly === true,
    children: (node.children ?? []).map(copy),
  };
}

function customNode(section: CustomSection): SectionNode {
  return {
    id: customSectionId(section.id),
    labelKey: 'bulletin.sections.custom_slide',
    label: section.title.trim() || null,
    editableStepId: null,
    groupOnly: false,
    children: [],
  };
}

function flattenFamily(familyTime: SectionNode, order: readonly string[]): string | null {
  const children: SectionNode[] = [];
  const fromGroup = new Set<string>();
  for (const child of familyTime.children) {
    if (child.id === 'announcements_group') {
      for (const member of child.children) fromGroup.add(member.id);
      children.push(...child.children);
    } else if (child.id === 'special_reports') {
      children.push({ ...child, children: [] }, ...child.children);
    } else children.push(child);
  }
  const rank = new Map(order.map((id, i) => [id, i]));
  const position = (node: SectionNode, treeIndex: number) => rank.get(node.id) ?? order.length + treeIndex;
  familyTime.children = children
    .map((node, i) => ({ node, key: position(node, i) }))
    .sort((a, b) => a.key - b.key)
    .map((entry) => entry.node);
  return familyTime.children.find((node) => fromGroup.has(node.id))?.id ?? null;
}

/** Inserts each custom section after its anchor; chains of custom sections stay together. */
function insertCustom(nodes: SectionNode[], byAnchor: Map<string, CustomSection[]>, placed: Set<string>): void {
  for (let i = 0; i < nodes.length; i++) {
    insertCustom(nodes[i].children, byAnchor, placed);
    const followers = followersOf(nodes[i].id, byAnchor, placed);
    nodes.splice(i + 1, 0, ...followers);
    i += followers.length;
  }
}

function followersOf(anchor: string, byAnchor: Map<string, CustomSection[]>, placed: Set<string>): SectionNode[] {
  const out: SectionNode[] = [];
  for (const section of byAnchor.get(anchor) ?? []) {
    if (placed.has(section.id)) continue;
    placed.add(section.id);
    out.push(customNode(section), ...followersOf(customSectionId(section.id), byAnchor, placed));
  }
  return out;
}

export function recordSectionTree(record: TreeSource): SectionNode[] {
  const tree = SECTION_TREE.map(copy);
  const familyTime = tree.find((n) => n.id === 'family_time')!;
  const group = familyTime.children.find((n) => n.id === 'announcements_group')!;
  const listed = (record.announcements ?? []).filter((a) => !isThemeCategory(a.category));
  group.children.unshift(
    ...listed.map((item, index) => {
      const title = (item.title ?? '').trim();
      return {
        id: announcementSectionId(item.id),
        labelKey: 'bulletin.sections.announcement_item',
        label: title || null,
        ...(title ? {} : { ordinal: index + 1 }),
        editableStepId: 'announcement_item' as const,
        groupOnly: false,
        children: [],
      };
    }),
  );

  const order = effectiveFamilyOrder(record.familySectionOrder, listedAnnouncementIds(listed));
  const announcementsAt = flattenFamily(familyTime, order);

  const byAnchor = new Map<string, CustomSection[]>();
  for (const section of record.customSlides ?? []) {
    const anchor = section.afterSectionId;
    byAnchor.set(anchor, [...(byAnchor.get(anchor) ?? []), section]);
  }
  const placed = new Set<string>();
  if (announcementsAt) {
    const before = followersOf('announcements_group', byAnchor, placed);
    const at = familyTime.children.findIndex((n) => n.id === announcementsAt);
    familyTime.children.splice(at, 0, ...before);
  }
  byAnchor.delete('announcements_group');
  insertCustom(tree, byAnchor, placed);
  return tree;
}

export function flattenSectionTree(tree: readonly SectionNode[], depth = 0, into: FlatSection[] = []): FlatSection[] {
  for (const node of tree) {
    into.push({
      id: node.id,
      labelKey: node.labelKey,
      label: node.label,
      ...(node.ordinal !== undefined ? { ordinal: node.ordinal } : {}),
      editableStepId: node.editableStepId,
      depth,
      groupOnly: node.groupOnly,
      hasChildren: node.children.length > 0,
    });
    flattenSectionTree(node.children, depth + 1, into);
  }
  return into;
}

export function flatSectionTree(record: TreeSource): FlatSection[] {
  return flattenSectionTree(recordSectionTree(record));
}

export type Translate = (key: string, values?: Record<string, string | number>) => string;

/** Label of any section id, given the record (for titles) and a translate function. */
export function sectionLabel(
  id: string,
  record: TreeSource,
  translate: Translate,
  hasKey: (key: string) => boolean,
): string {
  if (isAnnouncementSectionId(id)) {
    const listed = record.announcements.filter((a) => !isThemeCategory(a.category));
    const index = listed.findIndex((a) => announcementSectionId(a.id) === id);
    const title = index >= 0 ? listed[index].title.trim() : '';
    return title || translate('bulletin.announcementItem', { n: index + 1 });
  }
  if (isCustomSectionId(id)) {
    const section = record.customSlides.find((c) => customSectionId(c.id) === id);
    return section?.title.trim() || translate('bulletin.sections.custom_slide');
  }
  const key = `bulletin.sections.${id}`;
  return hasKey(key) ? translate(key) : id;
}

export function flatSectionLabel(entry: FlatSection, translate: Translate): string {
  if (entry.label) return entry.label;
  if (entry.ordinal !== undefined) return translate('bulletin.announcementItem', { n: entry.ordinal });
  return translate(entry.labelKey);
}
