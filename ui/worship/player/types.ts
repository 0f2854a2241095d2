// One small interface in front of the video service's embeddable player, so the playlist logic
// does not care whether it talks to the real player (framed through our service's player page)
// or to a fake in tests.

/** The embedded player's own state numbers. */
export const PLAYER_STATE = { unstarted: -1, ended: 0, playing: 1, paused: 2, buffering: 3, cued: 5 } as const;

export interface PlayerEvents {
  /** The player can take videos. */
  onReady(): void;
  onState(state: number): void;
  onError(code: string): void;
}

export interface LoadRequest {
  readonly videoId: string;
  readonly start: number;
  readonly end: number | null;
  /** Starts playing at once; otherwise the video is shown paused. */
  readonly autoplay: boolean;
}

export interface VideoPlayer {
  load(request: LoadRequest): void;
  play(): void;
  pause(): void;
  seek(seconds: number): void;
  setVolume(level: number, muted: boolean): void;
  /** Seconds; 0 while unknown. */
  currentTime(): number;
  duration(): number;
  destroy(): void;
}

export interface PlayerOptions {
  /** The service's own controls inside the frame. */
  readonly controls: boolean;
  /** Kept silent (the length probe). */
  readonly muted?: boolean;
}

export type PlayerFactory = (container: HTMLElement, options: PlayerOptions, events: PlayerEvents) => VideoPlayer;
