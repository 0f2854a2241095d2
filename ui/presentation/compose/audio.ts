// The doxology recording for decks that embed it: read the cached audio, asking the service to
// extract it when it has none yet and waiting a little. Any failure means no recording; the
// deck is then built with the video link only.

/** The service's answer about one video's audio. */
export interface AudioState {
  readonly status?: string;
  readonly blobId?: string;
  readonly streamUrl?: string;
}

export interface AudioDeps {
  readonly audioState?: (videoId: string) => Promise<AudioState>;
  readonly requestAudioExtraction?: (videoId: string, title: string) => Promise<unknown>;
  readonly audioStreamUrl?: (videoId: string) => Promise<string>;
  /** The MP3 bytes at an address (relative addresses are the service's). */
  readonly fetchAudio?: (url: string) => Promise<Uint8Array>;
  readonly sleep?: (ms: number) => Promise<void>;
}

const POLLS = 5;
const POLL_INTERVAL_MS = 500;

const ready = (state: AudioState | undefined) => state?.status === 'ready' && !!state.blobId;
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function fetchDoxologyAudio(videoId: string, deps: AudioDeps): Promise<Uint8Array | null> {
  const { audioState, fetchAudio } = deps;
  if (!audioState || !fetchAudio || !videoId) return null;
  try {
    let state = await audioState(videoId);
    if (!ready(state)) {
      deps.requestAudioExtraction?.(videoId, 'Doxology').catch(() => undefined);
      for (let i = 0; i < POLLS && !ready(state); i++) {
        await (deps.sleep ?? pause)(POLL_INTERVAL_MS);
        state = await audioState(videoId);
      }
      if (!ready(state)) return null;
    }
    const url = state.streamUrl || (await deps.audioStreamUrl?.(videoId));
    if (!url) return null;
    const bytes = await fetchAudio(url);
    return bytes.length ? bytes : null;
  } catch {
    return null;
  }
}
