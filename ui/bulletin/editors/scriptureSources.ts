// Where the reading slides' text comes from: the Bible module the service reads for each
// language, so the Scripture step can say before any deck is made that a language has none
// (its reading slide then shows the reference alone).
import { backendRequest, readJson } from '../../api';
import type { MessageKey } from '../../i18n';

interface Source {
  readonly module: string;
  readonly description: string;
}

export interface ScriptureSources {
  readonly chinese: Source | null;
  readonly english: Source | null;
}

/** The service's answer, or null when it cannot say (an older service, no connection). */
export async function fetchScriptureSources(): Promise<ScriptureSources | null> {
  try {
    const response = await backendRequest('/v1/bulletins/scripture-sources');
    if (!response.ok) return null;
    const answer = await readJson<Partial<ScriptureSources>>(response);
    const source = (s: unknown): Source | null =>
      s && typeof s === 'object' && typeof (s as Source).description === 'string' ? (s as Source) : null;
    return { chinese: source(answer.chinese), english: source(answer.english) };
  } catch {
    return null;
  }
}

export interface SourceLine {
  readonly key: MessageKey;
  readonly name?: string;
  readonly warning: boolean;
}

/** The lines the step shows: each language's Bible, or a warning that there is none. */
export function sourceLines(sources: ScriptureSources): SourceLine[] {
  const line = (source: Source | null, found: MessageKey, missing: MessageKey): SourceLine =>
    source ? { key: found, name: source.description, warning: false } : { key: missing, warning: true };
  return [
    line(sources.chinese, 'bulletin.scriptureSourceChinese', 'bulletin.scriptureNoChineseBible'),
    line(sources.english, 'bulletin.scriptureSourceEnglish', 'bulletin.scriptureNoEnglishBible'),
  ];
}
