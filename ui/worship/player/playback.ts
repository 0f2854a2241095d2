// How one embedded player follows its owner's list: the owner's index and playing flag are the
// truth; the player puts entries in with their clip range, reports what the service's player
// did, moves on at a clip's end exactly once, and ignores the pause reports that loading a video
// produces.
import { readStored } from '../../api';
import { clipRange, entriesKey, type PlaybackEntry } from '../playback';
import { PLAYER_STATE, type VideoPlayer } from './types';

export interface PlaybackOwner {
  readonly entries: readonly PlaybackEntry[];
  readonly index: number;
  readonly playing: boolean;
  onIndex(index: number): void;
  onPlaying(playing: boolean): void;
  /** The owner's own next and previous; without them the player moves itself. */
  onNext?(): void;
  onPrevious?(): void;
}

export interface Clock {
  now(): number;
  later(ms: number, run: () => void): void;
}

export const realClock: Clock = { now: () => Date.now(), later: (ms, run) => void setTimeout(run, ms) };

const PAUSE_WINDOW_MS = 3000;
const END_GUARD_MS = 1500;
const END_EARLY_S = 0.2;

/** The stored volume 0–100; 100 when missing or unreadable. */
export function storedVolume(): number {
  const raw = readStored('youtube-player-volume');
  const n = raw === null || raw.trim() === '' ? Number.NaN : Number(raw);
  return Number.isFinite(n) ? Math.round(Math.min(100, Math.max(0, n))) : 100;
}

export class PlaylistPlayback {
  private ready = false;
  private loaded = -1;
  private pauseUntil = 0;
  private handledEnd = -1;
  private guardUntil = 0;
  private seen = { key: '', index: -1, playing: false };
  private disposed = false;

  constructor(
    private readonly player: VideoPlayer,
    private owner: PlaybackOwner,
    private readonly clock: Clock = realClock,
    private readonly muted = false,
  ) {}

  /** The owner's newest wishes; acted on when they changed. */
  update(owner: PlaybackOwner): void {
    this.owner = owner;
    const key = entriesKey(owner.entries);
    const changed = key !== this.seen.key || owner.index !== this.seen.index || owner.playing !== this.seen.playing;
    if (key !== this.seen.key) this.loaded = -1;
    this.seen = { key, index: owner.index, playing: owner.playing };
    if (changed && this.ready) this.follow();
  }

  onReady(): void {
    if (this.disposed) return;
    this.ready = true;
    const volume = storedVolume();
    this.player.setVolume(volume, this.muted);
    this.handledEnd = -1;
    this.putIn(this.owner.index, this.owner.playing);
    if (this.owner.playing) {
      this.owner.onPlaying(true);
      this.clock.later(350, () => {
        if (!this.disposed && this.owner.playing) this.player.play();
      });
    }
  }

  onState(state: number): void {
    if (this.disposed) return;
    if (state === PLAYER_STATE.ended) this.endReached();
    else if (state === PLAYER_STATE.playing || state === PLAYER_STATE.buffering) this.owner.onPlaying(true);
    else if (state === PLAYER_STATE.paused && this.clock.now() >= this.pauseUntil) this.owner.onPlaying(false);
  }

  /** Called every frame with the player's time: a clip's end moves on a little early. */
  tick(): void {
    const entry = this.owner.entries[this.loaded];
    if (!this.ready || !entry || entry.endSeconds === null) return;
    const { end } = clipRange(entry, this.player.duration());
    if (end !== null && this.player.currentTime() >= end - END_EARLY_S) this.endReached();
  }

  next(): void {
    if (this.owner.onNext) return this.owner.onNext();
    const to = this.owner.index + 1;
    if (to < this.owner.entries.length) {
      // Loaded first, so the owner's report of the new index finds it in place.
      this.putIn(to, true);
      this.owner.onIndex(to);
    } else {
      this.owner.onPlaying(false);
    }
  }

  previous(): void {
    if (this.owner.onPrevious) return this.owner.onPrevious();
    const to = this.owner.index - 1;
    if (to < 0) return;
    this.putIn(to, true);
    this.owner.onIndex(to);
  }

  dispose(): void {
    this.disposed = true;
  }

  private follow(): void {
    const { index, playing, entries } = this.owner;
    if (!entries[index]) return;
    if (index !== this.loaded) {
      this.putIn(index, playing);
    } else if (playing) {
      this.player.play();
      this.clock.later(300, () => {
        if (!this.disposed && this.owner.playing) this.player.play();
      });
    } else {
      this.player.pause();
    }
  }

  private putIn(index: number, autoplay: boolean): void {
    const entry = this.owner.entries[index];
    if (!entry) return;
    this.pauseUntil = this.clock.now() + PAUSE_WINDOW_MS;
    this.loaded = index;
    this.handledEnd = -1;
    // The length of the video still shown, when it is the same video (clips of one song).
    const { start, end } = clipRange(entry, this.player.duration());
    this.player.load({ videoId: entry.youtubeVideoId, start, end, autoplay });
    if (autoplay && !this.owner.playing) this.owner.onPlaying(true);
  }

  private endReached(): void {
    if (this.clock.now() < this.guardUntil || this.handledEnd === this.loaded) return;
    this.handledEnd = this.loaded;
    this.guardUntil = this.clock.now() + END_GUARD_MS;
    this.next();
  }
}
