// Local storage that may be missing or refuse writes (private modes, full quota, a test
// runner without a DOM). Such failures are ignored: the value is then simply absent.
export function localStore(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readStored(key: string): string | null {
  try {
    return localStore()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    localStore()?.setItem(key, value);
  } catch {
    // ignored: the value lasts only as long as the caller keeps it
  }
}

export function removeStored(key: string): void {
  try {
    localStore()?.removeItem(key);
  } catch {
    // ignored
  }
}

// Every stored key; none when storage is missing or refuses to be read.
export function storedKeys(): string[] {
  try {
    const store = localStore();
    return store ? Array.from({ length: store.length }, (_, i) => store.key(i) ?? '') : [];
  } catch {
    return [];
  }
}

// A trimmed text setting: an empty value removes the key.
export function readSetting(key: string): string {
  return (readStored(key) ?? '').trim();
}

export function writeSetting(key: string, value: string): void {
  const trimmed = value.trim();
  if (trimmed) writeStored(key, trimmed);
  else removeStored(key);
}
