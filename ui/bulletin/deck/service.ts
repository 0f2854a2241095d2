// The service requests the deck composition makes, through the API client: the template,
// birthday and theme decks, stored section packages, the scripture passage and the doxology
// recording. The composition itself (ui/presentation) stays free of the API client.
import { ApiError, backendRequest, errorOfResponse, fetchStoredFile, readJson } from '../../api';
import type { BuildDeps, ScriptureBodies } from '../../presentation';
import { audioState, audioStreamUrl, DEFAULT_DOXOLOGY_VIDEO_ID, requestAudioExtraction } from '../../worship';

async function bytesOf(path: string): Promise<Uint8Array> {
  const response = await backendRequest(path);
  if (!response.ok) throw await errorOfResponse(response);
  return new Uint8Array(await response.arrayBuffer());
}

/** The passage; null when the service has none for it (404 and 503 are not failures). */
export async function fetchScriptureBodies(book: string, reference: string): Promise<ScriptureBodies | null> {
  const query = new URLSearchParams({ scriptureBook: book, scriptureReference: reference });
  const response = await backendRequest(`/v1/bulletins/scripture-bodies?${query}`);
  if (response.status === 404 || response.status === 503) return null;
  if (response.status === 401) throw new ApiError('unauthorized', 401);
  if (response.status === 403) throw new ApiError('forbidden', 403);
  return readJson<ScriptureBodies>(response);
}

export interface DeckServiceOptions {
  /** Titles of the church's own theme options, by key (from the theme options list). */
  readonly customThemeTitles?: ReadonlyMap<string, string>;
}

/** Everything the deck builders ask of the service. */
export function deckServiceDeps(options: DeckServiceOptions = {}): BuildDeps {
  return {
    fetchTemplate: () => bytesOf('/v1/bulletins/template/file'),
    fetchBirthdayTemplate: (month) => bytesOf(`/v1/bulletins/template/birthday/${month}`),
    fetchThemeTemplate: (key) => bytesOf(`/v1/bulletins/template/theme/${encodeURIComponent(key)}`),
    fetchBlob: fetchStoredFile,
    fetchScriptureBodies,
    defaultDoxologyVideoId: DEFAULT_DOXOLOGY_VIDEO_ID,
    customThemeTitles: options.customThemeTitles,
    audioState,
    requestAudioExtraction,
    audioStreamUrl,
    fetchAudio: bytesOf,
    // Diagnostics only: a passed-over section package is not the user's error.
    warn: (message) => console.warn(message),
  };
}
