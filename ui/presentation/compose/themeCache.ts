// Built-in theme templates are fetched once per key while the application runs; a fetch that
// fails or gives nothing is forgotten so the next composition asks again.
import { isPptxFile, type PptxSource } from '../package';

const themes = new Map<string, Promise<PptxSource>>();

function isEmpty(source: PptxSource): boolean {
  if (source instanceof Uint8Array) return source.length === 0;
  if (source instanceof ArrayBuffer) return source.byteLength === 0;
  if (isPptxFile(source)) return source.bytes.length === 0;
  return (source as Blob).size === 0;
}

export function cachedThemeTemplate(key: string, fetch: (key: string) => Promise<PptxSource>): Promise<PptxSource> {
  const cached = themes.get(key);
  if (cached) return cached;
  const pending = fetch(key).then((source) => {
    if (isEmpty(source)) throw new Error('empty_theme_template');
    return source;
  });
  themes.set(key, pending);
  pending.catch(() => {
    if (themes.get(key) === pending) themes.delete(key);
  });
  return pending;
}

/** Forgets every cached theme template (tests). */
export function clearThemeTemplateCache(): void {
  themes.clear();
}
