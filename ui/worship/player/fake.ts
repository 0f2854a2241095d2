// A player that does what it is told at once and records it, for tests of the playback rules.
import type { LoadRequest, PlayerEvents, PlayerFactory, VideoPlayer } from './types';

export class FakePlayer implements VideoPlayer {
  readonly calls: string[] = [];
  loads: LoadRequest[] = [];
  time = 0;
  length = 0;
  destroyed = false;

  constructor(readonly events: PlayerEvents) {}

  load(request: LoadRequest): void {
    this.loads.push(request);
    this.calls.push(`load ${request.videoId} ${request.start}-${request.end ?? ''}${request.autoplay ? ' auto' : ''}`);
    this.time = request.start;
  }
  play = () => void this.calls.push('play');
  pause = () => void this.calls.push('pause');
  seek = (seconds: number) => void this.calls.push(`seek ${seconds}`);
  setVolume = (level: number, muted: boolean) =>
    void this.calls.push(muted || level === 0 ? 'mute' : `volume ${level}`);
  currentTime = () => this.time;
  duration = () => this.length;
  destroy = () => void (this.destroyed = true);
}

/** A factory whose players are kept for the test to drive. */
export function fakePlayerFactory(): { factory: PlayerFactory; players: FakePlayer[] } {
  const players: FakePlayer[] = [];
  return {
    players,
    factory: (_container, _options, events) => {
      const player = new FakePlayer(events);
      players.push(player);
      return player;
    },
  };
}
