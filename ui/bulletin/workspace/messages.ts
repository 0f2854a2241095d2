// Notices from windows that edit a section's slides: a window message to the window that
// opened them (only from our own origin) and the same notice on a broadcast channel.
import type { SectionSlidesSaved } from './controller';

export const SECTION_SAVED_CHANNEL = 'pelorin-section-pptx-saved';
export const SECTION_SAVED_TYPE = 'pelorin:section-pptx-saved';
export const SECTION_SAVE_REQUEST_TYPE = 'pelorin:section-pptx-save';

/** Another window's request to store a section package here. */
export interface SectionSaveRequest {
  readonly bulletinId: string;
  readonly sectionId: string;
  readonly fileName: string;
  readonly buffer: ArrayBuffer | Uint8Array;
}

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

export function parseSectionSaveRequest(data: unknown): SectionSaveRequest | null {
  if (!data || typeof data !== 'object') return null;
  const m = data as Record<string, unknown>;
  if (m.type !== SECTION_SAVE_REQUEST_TYPE) return null;
  const { bulletinId, sectionId, fileName, buffer } = m;
  if (typeof bulletinId !== 'string' || typeof sectionId !== 'string' || typeof fileName !== 'string') return null;
  if (!(buffer instanceof ArrayBuffer) && !(buffer instanceof Uint8Array)) return null;
  return { bulletinId, sectionId, fileName, buffer };
}

/**
 * Tells the other windows a section package was saved: on the broadcast channel, and directly
 * to the window that opened this one while it is still open. Answers whether an opener got it.
 */
export function announceSectionSaved(message: SectionSlidesSaved): boolean {
  const data = { type: SECTION_SAVED_TYPE, ...message };
  if (typeof BroadcastChannel === 'function') {
    const channel = new BroadcastChannel(SECTION_SAVED_CHANNEL);
    channel.postMessage(data);
    channel.close();
  }
  const opener = window.opener as Window | null;
  if (!opener || opener.closed) return false;
  try {
    opener.postMessage(data, window.location.origin);
    return true;
  } catch {
    return false;
  }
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

/** Save requests from other windows of our own origin; returns the function that stops listening. */
export function listenForSectionSaveRequests(onRequest: (request: SectionSaveRequest) => void): () => void {
  const onMessage = (event: MessageEvent) => {
    if (event.origin !== window.location.origin) return;
    const request = parseSectionSaveRequest(event.data);
    if (request) onRequest(request);
  };
  window.addEventListener('message', onMessage);
  return () => window.removeEventListener('message', onMessage);
}
