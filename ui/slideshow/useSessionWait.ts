// Waiting for a show's record and deck: the projector can open before both are visible.
import { useEffect, useState } from 'react';
import type { SessionRecord } from './record';

const POLL_MS = 400;
const GIVE_UP_MS = 120_000;

export type SessionWait = { state: 'waiting' } | { state: 'gave-up' } | { state: 'shown'; record: SessionRecord };

export function useSessionWait(sessionId: string, find: (id: string) => Promise<SessionRecord | null>): SessionWait {
  const [wait, setWait] = useState<SessionWait>({ state: 'waiting' });
  useEffect(() => {
    const opened = Date.now();
    let timer: ReturnType<typeof setTimeout> | undefined;
    let live = true;
    const poll = async () => {
      const record = await find(sessionId).catch(() => null);
      if (!live) return;
      if (record) setWait({ state: 'shown', record });
      else if (Date.now() - opened > GIVE_UP_MS) setWait({ state: 'gave-up' });
      else timer = setTimeout(() => void poll(), POLL_MS);
    };
    void poll();
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // `find` is the page's own rule and never changes for a session.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sessionId]);
  return wait;
}
