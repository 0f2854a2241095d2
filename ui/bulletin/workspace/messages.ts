// Notices from windows that edit a section's slides: a window message to the window that
// opened them (only from our own origin) and the same notice on a broadcast channel.
import type { SectionSlidesSaved } from './controller';

export const SECTION_SAVED_CHANNEL = 'pelorin-section-pptx-saved';
export const SECTION_SAVED_TYPE = 'pelorin:section-pptx-saved';

export function parseSectionSaved(data: unknown): SectionSlidesSaved | null {
  if (!data || typeof data !== 'object') return null;
  const m = data as Record<string, unknown>;
  if (m.type !== SECTION_SAVED_TYPE || typeof m.bulletinId !== 'string' || typeof m.sectionId !== 'string') return null;
  const overrides = m.sectionPptxOverrides;
  if (!overrides || typeof overrides !== 'object' || Array.isArray(overrides)) return null;
  return {
    bulletinId: m.bulletinId,
    sectionId: m.sectionId,
    sectionPptxOverrides: overrides as Record<string, string>,
    ...(typeof m.updatedAt === 'string' ? { updatedAt: m.updatedAt } : {}),
  };
}

/** Listens to both ways in; returns the function that stops listening. */
export function listenForSectionSaved(onSaved: (message: SectionSlidesSaved) => void): () => void {
  const onMessage = (event: MessageEvent) => {
    if (event.origin !== window.location.origin) return;
    const message = parseSectionSaved(event.data);
    if (message) onSaved(message);
  };
  window.addEventListener('message', onMessage);
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(SECTION_SAVED_CHANNEL) : null;
  if (channel) {
    channel.onmessage = (event: MessageEvent) => {
      const message = parseSectionSaved(event.data);
      if (message) onSaved(message);
    };
  }
  return () => {
    window.removeEventListener('message', onMessage);
    channel?.close();
  };
}
