// Keeps the scripture memory in step with the open record: remembers every complete choice
// and, once per opened record, fills an empty book or reference from the service's preference
// (managers) or this machine's memory.
import { useEffect, useRef } from 'react';
import { backendRequest, localStore, readJson } from '../../api';
import type { BulletinEditing } from './context';
import {
  isScriptureChoice,
  pruneScriptureMemory,
  rememberScripture,
  scriptureToRestore,
  type ScriptureChoice,
} from './scriptureMemory';

let pruned = false;

async function fetchScripturePreference(bulletinId: string): Promise<ScriptureChoice | null> {
  const response = await backendRequest(
    `/v1/bulletins/scripture-preference?bulletinId=${encodeURIComponent(bulletinId)}`,
  );
  if (response.status === 404) return null;
  const answer = await readJson<{ preference?: ScriptureChoice } | null>(response);
  return answer?.preference ?? null;
}

export function useScriptureMemory(editing: BulletinEditing): void {
  const { record, canManage } = editing;
  const asked = useRef(new Set<string>());
  const latest = useRef(editing);
  latest.current = editing;

  useEffect(() => {
    const store = localStore();
    if (store && !pruned) {
      pruned = true;
      pruneScriptureMemory(store, new Date());
    }
  }, []);

  useEffect(() => {
    const store = localStore();
    if (!store) return;
    rememberScripture(store, record.id, record, new Date());
  }, [record.id, record.scriptureBook, record.scriptureReference]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const store = localStore();
    const id = record.id;
    if (!store || asked.current.has(id) || isScriptureChoice(record)) return;
    asked.current.add(id);
    void scriptureToRestore(store, id, canManage, fetchScripturePreference).then((choice) => {
      const now = latest.current;
      if (!choice || now.record.id !== id) return;
      now.setField('scriptureBook', choice.scriptureBook);
      now.setField('scriptureReference', choice.scriptureReference);
      rememberScripture(store, id, choice, new Date());
    });
  }, [record.id]); // eslint-disable-line react-hooks/exhaustive-deps
}
