// "Present" in the workspace actions: the slideshow launcher given the preview's deck and the
// current slide, and, once a show runs, the preview following what the projector shows.
import { useState } from 'react';
import { type MessageKey, useTranslate } from '../../i18n';
import { SlideshowLauncher, useSlideshowFollow } from '../../slideshow';
import { previewDeck } from '../deck';
import { DEFAULT_DOXOLOGY_VIDEO_ID } from '../editors';
import { sectionLabel } from '../record';
import type { WorkspaceController } from './controller';
import type { WorkspaceState } from './state';

export function SlideshowAction({
  controller,
  state,
  onAction,
}: {
  readonly controller: WorkspaceController;
  readonly state: WorkspaceState;
  readonly onAction: () => void;
}) {
  const t = useTranslate();
  const [sessionId, setSessionId] = useState<string | null>(null);
  useSlideshowFollow(
    sessionId,
    (slide) => controller.requestSlide(slide),
    () => setSessionId(null),
  );
  const record = state.record;
  if (!record) return null;
  const hasKey = (key: string) => t(key as MessageKey) !== key;
  const label = sectionLabel(state.previewSection, record, (key, values) => t(key as MessageKey, values), hasKey);
  return (
    <SlideshowLauncher
      bulletin={record}
      currentSlide={state.currentSlide}
      sectionLabel={label || null}
      metadata={state.deckMetadata}
      defaultDoxologyVideoId={DEFAULT_DOXOLOGY_VIDEO_ID}
      disabled={false}
      // The preview's deck when it shows this record, so the bytes match the skip list it gave.
      buildDeck={async () => controller.shownDeckFor(record) ?? (await previewDeck(record)).bytes}
      onStarted={setSessionId}
      onAction={onAction}
    />
  );
}
