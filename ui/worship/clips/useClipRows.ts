// The clip editor's working state: the rows, the video's length (asked for once), saving
// with the rules of what is sent, and the error line under the rows.
import { useEffect, useRef, useState } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate } from '../../i18n';
import { videoDuration } from '../audio';
import { addedRow, clipsToSave, normaliseRow, rowsFromClips, type ClipRow } from '../clipRows';
import { clipsOf, type PlaylistClip } from '../playback';
import type { PlaylistItem } from '../playlist';
import { measureVideoLength } from '../player/probe';

export type SaveClips = (clips: readonly PlaylistClip[] | null) => Promise<void>;

/** undefined while asking, null when nobody could tell. */
export function useVideoLength(videoId: string): number | null | undefined {
  const [length, setLength] = useState<number | null | undefined>(undefined);
  useEffect(() => {
    let current = true;
    setLength(undefined);
    void (async () => {
      const known = await videoDuration(videoId);
      const measured = known ?? (await measureVideoLength(videoId));
      if (current) setLength(measured);
    })();
    return () => {
      current = false;
    };
  }, [videoId]);
  return length;
}

export function useClipRows(item: PlaylistItem, save: SaveClips | undefined) {
  const t = useTranslate();
  const asked = useVideoLength(item.youtubeVideoId);
  const length = asked ?? null;
  const clipsKey = JSON.stringify(clipsOf(item));
  const [rows, setRows] = useState<ClipRow[]>(() => rowsFromClips(clipsOf(item), length));
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // Rebuilt when the saved clips change, normalised again once the length is known.
  useEffect(() => setRows(rowsFromClips(clipsOf(item), length)), [clipsKey, length]); // eslint-disable-line react-hooks/exhaustive-deps

  const send = async (next: readonly ClipRow[]): Promise<boolean> => {
    if (!save) return true;
    const clips = clipsToSave(next, length, item);
    if (clips === undefined) return true;
    setSaving(true);
    setError(null);
    try {
      await save(clips);
      return true;
    } catch (cause) {
      setError(messageForFailure(cause, 'update_failed', t));
      return false;
    } finally {
      setSaving(false);
    }
  };

  const apply = (next: ClipRow[], andSave: boolean) => {
    setRows(next);
    rowsRef.current = next;
    if (andSave) void send(next);
  };

  return {
    rows,
    length,
    asking: asked === undefined,
    saving,
    error,
    change: (i: number, change: Partial<ClipRow>) =>
      apply(
        rowsRef.current.map((r, j) => (j === i ? normaliseRow(r, length, change) : r)),
        false,
      ),
    commit: () => void send(rowsRef.current),
    toggle: (i: number) =>
      apply(
        rowsRef.current.map((r, j) => (j === i ? { ...r, enabled: !r.enabled } : r)),
        true,
      ),
    remove: (i: number) => {
      const rest = rowsRef.current.filter((_, j) => j !== i);
      apply(rest.length > 0 ? rest : rowsFromClips([], length), true);
    },
    /** False when no time remains after the last row. */
    add: (): boolean => {
      const row = addedRow(rowsRef.current, length);
      if (!row) {
        setError(t('bulletin.worshipClipNoRemaining'));
        return false;
      }
      apply([...rowsRef.current, row], true);
      return true;
    },
    /** True when the dialog may close. */
    clear: async (): Promise<boolean> => {
      const whole = rowsFromClips([], length);
      apply(whole, false);
      if (clipsOf(item).length === 0 || !save) return true;
      setSaving(true);
      try {
        await save(null);
        return true;
      } catch (cause) {
        setError(messageForFailure(cause, 'update_failed', t));
        return false;
      } finally {
        setSaving(false);
      }
    },
    setError,
  };
}
