// The preview deck of the open record, rebuilt when its composition fingerprint changes.
// A new deck replaces the old one only once the slides the preview is about to show are read,
// so a rebuild repaints without a spinner; the old deck's slide pictures are released then.
import { useCallback, useEffect, useRef, useState } from 'react';
import { compositionFingerprint, type BuildDeps } from '../../presentation';
import { dropSlideModels, preloadSlides } from '../../slides';
import type { BulletinRecord } from '../record';
import { INITIAL_DECK_STATE, PreviewBuilds, type BuiltDeck, type PreviewDeckState } from './builds';
import { buildPreview, slidePathAt } from './deck';

/** Slide positions the preview will show first after a rebuild. */
export type FirstSlides = (deck: BuiltDeck) => readonly number[];

export function usePreviewDeck(
  record: BulletinRecord,
  deps: BuildDeps,
  firstSlides: FirstSlides,
): { state: PreviewDeckState; refresh: () => void } {
  const latest = useRef({ deps, firstSlides, record });
  latest.current = { deps, firstSlides, record };
  const builds = useRef<PreviewBuilds<BulletinRecord> | null>(null);
  const [state, setState] = useState<PreviewDeckState>(INITIAL_DECK_STATE);
  // A replaced deck is released once the views have let go of its slides: the slide cache keeps
  // a model a view still shows, so releasing before the new deck is on screen would keep one.
  const retired = useRef<BuiltDeck[]>([]);
  const releaseRetired = useCallback(() => {
    const decks = retired.current.splice(0);
    if (decks.length) setTimeout(() => decks.forEach((d) => dropSlideModels(d.file)), 0);
  }, []);

  useEffect(() => {
    const created = new PreviewBuilds<BulletinRecord>(
      async (r) => {
        const deck = await buildPreview(r, latest.current.deps);
        const paths = latest.current.firstSlides(deck).map((p) => slidePathAt(deck.plan, p));
        await preloadSlides(
          deck.file,
          paths.filter((p) => p !== undefined).map((p) => ({ slidePath: p })),
        );
        return deck;
      },
      setState,
      (deck) => retired.current.push(deck),
    );
    builds.current = created;
    return () => {
      created.dispose();
      builds.current = null;
      releaseRetired();
    };
  }, [releaseRetired]);
  useEffect(releaseRetired, [state, releaseRetired]);

  const fingerprint = compositionFingerprint(record);
  useEffect(() => {
    builds.current?.request(latest.current.record, fingerprint);
  }, [fingerprint]);

  const refresh = useCallback(() => builds.current?.refresh(latest.current.record), []);
  return { state, refresh };
}
