// Opened packages shared by blob identity. Several renderers of one deck reuse one opening; a
// failed opening is forgotten so the next request retries; entries live only as long as the
// caller keeps the blob (a WeakMap holds no strong reference to its keys).
import { OpenPackage, type PptxSource } from './package';

type CacheKey = PptxSource;

const openings = new WeakMap<CacheKey, Promise<OpenPackage>>();

/** The opened package is shared: callers read it and never edit it. */
export function loadCachedPackage(blob: CacheKey): Promise<OpenPackage> {
  const pending = openings.get(blob);
  if (pending) return pending;
  const opening = OpenPackage.open(blob).catch((error: unknown) => {
    if (openings.get(blob) === opening) openings.delete(blob);
    throw error;
  });
  openings.set(blob, opening);
  return opening;
}
