// The lyrics slides of the worship view, read from the uploaded presentation each time the view
// shows them; a file that cannot be fetched or read leaves its error and no slides.
import { useEffect, useState } from 'react';
import { fetchPresentationPreview, messageForFailure } from '../../api';
import { useTranslate } from '../../i18n';
import { parsePptxSlidesDetailed, type SlideEntry } from '../../presentation';

export interface LyricsState {
  readonly slides: readonly SlideEntry[];
  readonly loading: boolean;
  readonly error: string | null;
  readonly fromFile: boolean;
}

export function useLyricsSlides(blobId: string | null, active: boolean): LyricsState {
  const t = useTranslate();
  const [state, setState] = useState<LyricsState>({ slides: [], loading: false, error: null, fromFile: false });
  useEffect(() => {
    if (!active) return;
    if (!blobId) {
      setState({ slides: [], loading: false, error: null, fromFile: false });
      return;
    }
    let current = true;
    setState({ slides: [], loading: true, error: null, fromFile: false });
    fetchPresentationPreview(blobId)
      .then((bytes) => parsePptxSlidesDetailed(bytes, { sourceFile: 'worship-lyrics.pptx' }))
      .then((slides) => current && setState({ slides, loading: false, error: null, fromFile: true }))
      .catch(
        (cause) =>
          current &&
          setState({ slides: [], loading: false, error: messageForFailure(cause, 'load_failed', t), fromFile: false }),
      );
    return () => {
      current = false;
    };
  }, [blobId, active, t]);
  return state;
}

/** The picture that stands for a lyrics slide, if it has one. */
export function slidePicture(slide: SlideEntry): string | null {
  if (slide.imageUrls[0]) return slide.imageUrls[0];
  const path = slide.imageMediaPaths[0];
  return (path && slide.imagePreviewUrls?.[path]) || null;
}
