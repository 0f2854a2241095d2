// One playlist on a screen: the last answer of the service, the local changes shown first
// (reorder, removal), and the success and error lines. Requests are not queued; the last
// answer shown wins, and an answer arriving after the screen closed is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import type { AddBody, PlaylistTarget } from '../api';
import type { PlaylistClip } from '../playback';
import { additionOutcome, type PlaylistAnswer } from '../playlist';
import { moveItem } from '../reorder';

export interface Notice {
  readonly key: MessageKey;
  readonly values?: Record<string, string | number>;
}

/** What an addition or import says: how many were added, else that all were listed already. */
export function additionNotice(answer: PlaylistAnswer, addedKey: MessageKey): Notice | null {
  const outcome = additionOutcome(answer);
  if (outcome === 'duplicates') return { key: 'worshipSongs.duplicateSkipped' };
  return outcome ? { key: addedKey, values: { count: outcome.added } } : null;
}

export function usePlaylist(target: PlaylistTarget | null, read?: () => Promise<PlaylistAnswer>) {
  const t = useTranslate();
  const [answer, setAnswer] = useState<PlaylistAnswer | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const fail = useCallback(
    (cause: unknown, fallback: string) => alive.current && setError(messageForFailure(cause, fallback, t)),
    [t],
  );
  const take = useCallback((next: PlaylistAnswer) => {
    if (!alive.current) return;
    setAnswer((old) => ({ ...next, bulletin: next.bulletin ?? old?.bulletin }));
    setError(null);
  }, []);

  /** A failed load leaves the list as it was; the caller chooses the fallback. */
  const load = useCallback(
    async (fallback = 'load_failed'): Promise<PlaylistAnswer | null> => {
      if (!target) return null;
      setLoading(true);
      try {
        const next = await (read ?? target.read)();
        take(next);
        return next;
      } catch (cause) {
        fail(cause, fallback);
        return null;
      } finally {
        if (alive.current) setLoading(false);
      }
    },
    [target, read, take, fail],
  );

  const add = async (body: AddBody): Promise<PlaylistAnswer | null> => {
    if (!target) return null;
    try {
      const next = await target.add(body);
      take(next);
      const said = additionNotice(next, 'worshipSongs.addedCount');
      if (said) setNotice(said);
      return next;
    } catch (cause) {
      fail(cause, 'add_playlist_item_failed');
      return null;
    }
  };

  const reorder = async (from: number, to: number): Promise<boolean> => {
    if (!target || !answer) return false;
    const items = moveItem(answer.items, from, to);
    setAnswer({ ...answer, items });
    try {
      take(await target.reorder(items.map((i) => i.id)));
      return true;
    } catch (cause) {
      // The service's order is shown again, with the failure kept on the error line.
      await load();
      fail(cause, 'reorder_playlist_failed');
      return false;
    }
  };

  const remove = async (itemId: string): Promise<boolean> => {
    if (!target) return false;
    try {
      await target.remove(itemId);
      if (alive.current) setAnswer((a) => (a ? { ...a, items: a.items.filter((i) => i.id !== itemId) } : a));
      setError(null);
      return true;
    } catch (cause) {
      fail(cause, 'remove_playlist_item_failed');
      return false;
    }
  };

  /** Fails with the error for the caller's own error line (the clip dialog). */
  const setClips = async (itemId: string, clips: readonly PlaylistClip[] | null): Promise<void> => {
    if (!target) return;
    take(await target.setClips(itemId, clips));
  };

  return { answer, setAnswer: take, loading, error, setError, notice, setNotice, load, add, reorder, remove, setClips };
}

export type PlaylistState = ReturnType<typeof usePlaylist>;
