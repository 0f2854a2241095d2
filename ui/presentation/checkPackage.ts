// Consistency of a package, checked after operations in tests and usable as a diagnostic:
// every content-type override names a part, every internal relationship target exists, every
// slide id has its relationship, no slide part is unreachable, no layout belongs to two
// masters, ids are unique, and slide sections (when present) list exactly the slides in
// presentation order.
import { CONTENT_TYPES_PART, parseOverrides } from './contentTypes';
import { OpenPackage } from './package';
import { parseSldIds, PRESENTATION_PART, PRESENTATION_RELS } from './presentationXml';
import { isRelType, parseRelationships, relsPartName, resolveTarget } from './rels';
import { slidePartNames } from './slides';

export function checkPackage(pkg: OpenPackage): string[] {
  const problems: string[] = [];
  const contentTypes = pkg.text(CONTENT_TYPES_PART);
  if (contentTypes === undefined) problems.push('missing [Content_Types].xml');
  else {
    for (const o of parseOverrides(contentTypes)) {
      if (!pkg.has(o.partName.replace(/^\//, ''))) problems.push(`override names a missing part: ${o.partName}`);
    }
  }
  problems.push(...layoutsUnderTwoMasters(pkg));
  for (const relsName of pkg.names().filter((n) => n.endsWith('.rels'))) {
    const owner = relsName.replace(/_rels\/([^/]*)\.rels$/, '$1');
    const ids = new Set<string>();
    for (const r of parseRelationships(pkg.text(relsName))) {
      if (ids.has(r.id)) problems.push(`duplicate relationship id ${r.id} in ${relsName}`);
      ids.add(r.id);
      if (r.external) continue;
      const target = resolveTarget(owner, r.target);
      if (!pkg.has(target)) problems.push(`${relsName} ${r.id} targets a missing part: ${target}`);
    }
  }
  const presentation = pkg.text(PRESENTATION_PART);
  const rels = parseRelationships(pkg.text(PRESENTATION_RELS));
  if (presentation === undefined) return [...problems, 'missing presentation part'];
  const sldIds = parseSldIds(presentation);
  const reached = new Map<string, number>();
  const numericIds = new Set<string>();
  const rids = new Set<string>();
  for (const s of sldIds) {
    if (numericIds.has(s.id)) problems.push(`duplicate slide id ${s.id}`);
    if (rids.has(s.rid)) problems.push(`slide relationship listed twice: ${s.rid}`);
    numericIds.add(s.id);
    rids.add(s.rid);
    const rel = rels.find((r) => r.id === s.rid);
    if (!rel || !isRelType(rel.type, 'slide')) {
      problems.push(`slide id ${s.id} has no slide relationship`);
      continue;
    }
    const path = resolveTarget(PRESENTATION_PART, rel.target);
    reached.set(path, (reached.get(path) ?? 0) + 1);
  }
  const sectioned = /<p14:sectionLst\b/.test(presentation)
    ? [...presentation.matchAll(/<p14:sldId\s+id="(\d+)"/g)].map((m) => m[1])
    : undefined;
  if (sectioned && sectioned.join() !== sldIds.map((s) => s.id).join()) {
    problems.push('the slide sections do not list the slides in presentation order');
  }
  for (const path of slidePartNames(pkg)) {
    const count = reached.get(path) ?? 0;
    if (count !== 1) problems.push(`slide ${path} is listed ${count} times`);
  }
  return problems;
}

/** A layout listed by two masters makes office suites repair the file. */
function layoutsUnderTwoMasters(pkg: OpenPackage): string[] {
  const owners = new Map<string, string[]>();
  for (const master of pkg.names().filter((n) => /^ppt\/slideMasters\/[^/]+\.xml$/.test(n))) {
    for (const r of parseRelationships(pkg.text(relsPartName(master)))) {
      if (r.external || !isRelType(r.type, 'slideLayout')) continue;
      const layout = resolveTarget(master, r.target);
      owners.set(layout, [...(owners.get(layout) ?? []), master]);
    }
  }
  return [...owners]
    .filter(([, masters]) => new Set(masters).size > 1)
    .map(([layout, masters]) => `layout ${layout} is listed by ${[...new Set(masters)].join(' and ')}`);
}
