// The worship projection of the deck preview: the playlist's entries, the play queue and the
// view's state, kept by the workspace (not by the slide) so the music outlives slide changes.
import { useEffect, useMemo, useState } from 'react';
import { bulletinPlaylist } from '../api';
import { normaliseWorshipMode, usesPlaylist } from '../mode';
import { expandPlaylistItems } from '../playback';
import type { PlaylistItem } from '../playlist';
import { QUEUE_START, queueFit, type QueueState } from '../queue';
import type { ViewMode } from './WorshipView';

export interface ProjectionInputs {
  readonly bulletinId: string;
  readonly mode: string | undefined;
  readonly lyricsBlobId: string | null;
  /** Increased when the playlist changed. */
  readonly playlistRefresh: number;
}

export function useWorshipProjection(inputs: ProjectionInputs) {
  const mode = normaliseWorshipMode(inputs.mode);
  const [items, setItems] = useState<readonly PlaylistItem[]>([]);
  const [open, setOpen] = useState(false);
  const [viewMode, setViewMode] = useState<ViewMode>('youtube');
  const [queue, setQueue] = useState<QueueState>(QUEUE_START);

  const listed = usesPlaylist(mode);
  useEffect(() => {
    if (!listed || !inputs.bulletinId) {
      setItems([]);
      return;
    }
    let current = true;
    bulletinPlaylist(inputs.bulletinId)
      .read()
      .then((answer) => current && setItems(answer.items))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [inputs.bulletinId, listed, inputs.playlistRefresh]);

  const entries = useMemo(() => expandPlaylistItems(items), [items]);
  useEffect(() => setQueue((q) => queueFit(q, entries.length)), [entries.length]);
  const playable = mode !== 'ppt' && entries.length > 0;

  const start = () => {
    const chosen: ViewMode = mode === 'youtube' ? 'youtube' : 'ppt';
    setViewMode(chosen);
    setOpen(true);
    if (entries.length > 0 && (chosen === 'youtube' || mode === 'ppt_youtube'))
      setQueue((q) => ({ ...q, playing: true }));
  };
  const close = () => {
    setOpen(false);
    setQueue((q) => ({ ...q, playing: false }));
  };

  return {
    mode,
    entries,
    playable,
    open,
    viewMode,
    setViewMode,
    queue,
    setQueue,
    start,
    close,
    videoAllowed: entries.length > 0,
    lyricsAllowed: !!inputs.lyricsBlobId || mode !== 'youtube',
    lyricsRequired: mode !== 'youtube',
  };
}
