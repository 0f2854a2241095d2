// Renaming a custom section or changing its text rewrites the whole customSlides array (the
// service stores it as one value); both return null when the change would alter nothing, so
// an untouched field never causes a write.
import { normaliseCustomSections, type CustomSection } from '../record';

export const MAX_CUSTOM_TITLE = 80;
export const MAX_CUSTOM_BODY = 2000;

export function cutTitle(title: string): string {
  return [...title.trim()].slice(0, MAX_CUSTOM_TITLE).join('');
}

export function renameCustomSection(
  sections: readonly CustomSection[],
  id: string,
  title: string,
): CustomSection[] | null {
  const target = sections.find((s) => s.id === id);
  const next = cutTitle(title);
  if (!target || next === target.title.trim()) return null;
  return sections.map((s) => (s.id === id ? { ...s, title: next } : s));
}

export function setCustomSectionBody(
  sections: readonly CustomSection[],
  id: string,
  body: string,
): CustomSection[] | null {
  const before = normaliseCustomSections(sections);
  const target = before.find((s) => s.id === id);
  if (!target) return null;
  const after = normaliseCustomSections(before.map((s) => (s.id === id ? { ...s, body } : s)));
  const changed = after.find((s) => s.id === id);
  return (changed?.body ?? '') === (target.body ?? '') ? null : after;
}
