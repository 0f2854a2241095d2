// The deck of a running show, kept in the indexed database under its session id so the
// projector window (another page) can read the very bytes the main window composed.
const DB_NAME = 'pelorin-slideshow';
const STORE = 'pptx';
const PPTX_TYPE = 'application/vnd.openxmlformats-officedocument.presentationml.presentation';

const failure = (error: DOMException | null | undefined, code: string) => error ?? new Error(code);

function openDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(DB_NAME, 1);
    } catch (error) {
      reject(error instanceof Error ? error : new Error('idb_open_failed'));
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(failure(request.error, 'idb_open_failed'));
  });
}

// One database opening, one transaction, closed again: no window holds the database open.
async function withStore<T>(
  mode: IDBTransactionMode,
  code: string,
  run: (store: IDBObjectStore) => IDBRequest,
  result: (value: unknown) => T,
): Promise<T> {
  const db = await openDb();
  try {
    return await new Promise<T>((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const request = run(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(result(request.result));
      tx.onerror = () => reject(failure(tx.error ?? request.error, code));
      tx.onabort = () => reject(failure(tx.error, code));
    });
  } finally {
    db.close();
  }
}

export function putDeck(sessionId: string, bytes: Uint8Array | ArrayBuffer): Promise<void> {
  const buffer =
    bytes instanceof ArrayBuffer ? bytes : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  return withStore(
    'readwrite',
    'idb_put_failed',
    (s) => s.put(buffer, sessionId),
    () => undefined,
  );
}

export function getDeck(sessionId: string): Promise<Blob | null> {
  return withStore(
    'readonly',
    'idb_get_failed',
    (s) => s.get(sessionId),
    (value) => (value === undefined || value === null ? null : new Blob([value as ArrayBuffer], { type: PPTX_TYPE })),
  );
}

export function deleteDeck(sessionId: string): Promise<void> {
  return withStore(
    'readwrite',
    'idb_delete_failed',
    (s) => s.delete(sessionId),
    () => undefined,
  );
}
