import { beforeEach, describe, expect, it } from 'vitest';
import type { PlaybackEntry } from '../playback';
import { FakePlayer } from './fake';
import { PlaylistPlayback, type Clock, type PlaybackOwner } from './playback';
import { PLAYER_STATE } from './types';

const entry = (youtubeVideoId: string, startSeconds: number | null, endSeconds: number | null): PlaybackEntry => ({
  youtubeVideoId,
  title: youtubeVideoId,
  startSeconds,
  endSeconds,
});

class TestClock implements Clock {
  time = 1000;
  private timers: { at: number; run: () => void }[] = [];
  now = () => this.time;
  later = (ms: number, run: () => void) => void this.timers.push({ at: this.time + ms, run });
  advance(ms: number): void {
    this.time += ms;
    const due = this.timers.filter((t) => t.at <= this.time);
    this.timers = this.timers.filter((t) => t.at > this.time);
    due.forEach((t) => t.run());
  }
}

// An owner that keeps its state and hands every change back to the player, as a screen does.
function setup(entries: PlaybackEntry[], playing = true) {
  const clock = new TestClock();
  const player = new FakePlayer({ onReady: () => undefined, onState: () => undefined, onError: () => undefined });
  const state = { index: 0, playing };
  const held: { playback?: PlaylistPlayback } = {};
  const owner = (): PlaybackOwner => ({
    entries,
    ...state,
    onIndex: (index) => {
      state.index = index;
      held.playback!.update(owner());
    },
    onPlaying: (p) => {
      state.playing = p;
      held.playback!.update(owner());
    },
  });
  const playback = new PlaylistPlayback(player, owner(), clock);
  held.playback = playback;
  playback.update(owner());
  playback.onReady();
  return { clock, player, state, playback };
}

describe('the player following its owner', () => {
  let t: ReturnType<typeof setup>;
  beforeEach(() => {
    t = setup([entry('aaaaaaaaaaa', 0, 60), entry('aaaaaaaaaaa', 90, 120), entry('bbbbbbbbbbb', null, null)]);
  });

  it('puts the active entry in with its clip when ready', () => {
    expect(t.player.calls.slice(0, 2)).toEqual(['volume 100', 'load aaaaaaaaaaa 0-60 auto']);
  });

  it('moves to the next clip once at the clip end, not again on the ended report', () => {
    t.player.time = 59.85;
    t.playback.tick();
    expect(t.state.index).toBe(1);
    expect(t.player.loads.at(-1)).toMatchObject({ start: 90, end: 120, autoplay: true });
    // The player then says the first video ended, and the next frame still reads the old time.
    t.playback.onState(PLAYER_STATE.ended);
    t.playback.tick();
    expect(t.state.index).toBe(1);
    expect(t.player.loads).toHaveLength(2);
  });

  it('ignores a pause reported within 3 s of putting an entry in, not later', () => {
    t.clock.advance(2900);
    t.playback.onState(PLAYER_STATE.paused);
    expect(t.state.playing).toBe(true);
    t.clock.advance(200);
    t.playback.onState(PLAYER_STATE.paused);
    expect(t.state.playing).toBe(false);
  });

  it('stops after the last entry when the owner has no next of its own', () => {
    t.playback.update({ ...t.playback['owner'], index: 2 });
    t.state.index = 2;
    t.clock.advance(2000);
    t.playback.onState(PLAYER_STATE.ended);
    expect(t.state).toEqual({ index: 2, playing: false });
  });

  it('pauses and plays in place when only the playing flag changes', () => {
    const owner = t.playback['owner'];
    t.playback.update({ ...owner, playing: false });
    t.playback.update({ ...owner, playing: true });
    expect(t.player.calls.slice(-2)).toEqual(['pause', 'play']);
    expect(t.player.loads).toHaveLength(1);
  });
});
