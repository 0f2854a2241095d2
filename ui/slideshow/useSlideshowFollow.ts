// The main window follows a show it started: every new position is handed on; `close` ends it.
// It never sends.
import { useEffect } from 'react';
import { openChannel } from './channel';

export function useSlideshowFollow(sessionId: string | null, onSlide: (slide: number) => void, onEnd: () => void) {
  useEffect(() => {
    if (!sessionId) return;
    const channel = openChannel(sessionId);
    let last: number | null = null;
    const stop = channel.subscribe((m) => {
      if (m.type === 'close') {
        stop();
        channel.close();
        onEnd();
      } else if (
        m.type === 'sync' &&
        Number.isFinite(m.currentSlide) &&
        m.currentSlide >= 1 &&
        m.currentSlide !== last
      ) {
        last = m.currentSlide;
        onSlide(m.currentSlide);
      }
    });
    return () => {
      stop();
      channel.close();
    };
    // The callbacks are the workspace controller's, stable for its life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sessionId]);
}
