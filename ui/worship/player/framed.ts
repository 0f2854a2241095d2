// The real player: the video service refuses to play inside pages without a proper referrer,
// which the desktop host's local origin cannot send, so our service serves a small page that
// holds the player and we drive it by window messages, checked by origin and frame.
import { apiBaseUrl } from '../../api';
import type { LoadRequest, PlayerEvents, PlayerFactory, PlayerOptions, VideoPlayer } from './types';

const HELLO_EVERY_MS = 200;

interface PageMessage {
  source?: string;
  type?: string;
  state?: number;
  code?: unknown;
  duration?: number;
  currentTime?: number;
}

function serviceOrigin(): string {
  try {
    return new URL(apiBaseUrl(), window.location.href).origin;
  } catch {
    return window.location.origin;
  }
}

export const framedPlayer: PlayerFactory = (container, options, events) => new FramedPlayer(container, options, events);

class FramedPlayer implements VideoPlayer {
  private readonly frame: HTMLIFrameElement;
  private readonly origin = serviceOrigin();
  private time = 0;
  private length = 0;
  private ready = false;
  private hello: ReturnType<typeof setInterval> | null = null;
  private readonly listener = (event: MessageEvent) => this.receive(event);

  constructor(
    container: HTMLElement,
    private readonly options: PlayerOptions,
    private readonly events: PlayerEvents,
  ) {
    this.frame = document.createElement('iframe');
    this.frame.className = 'video-player__frame';
    this.frame.src = `${apiBaseUrl()}/v1/youtube/player`;
    this.frame.allow = 'autoplay; encrypted-media; picture-in-picture; fullscreen';
    this.frame.allowFullscreen = true;
    this.frame.referrerPolicy = 'strict-origin-when-cross-origin';
    this.frame.title = 'video';
    window.addEventListener('message', this.listener);
    container.appendChild(this.frame);
    // The page answers only once it knows who frames it: greet it until it does.
    this.hello = setInterval(() => this.send({ type: 'hello' }), HELLO_EVERY_MS);
    this.frame.addEventListener('load', () => this.send({ type: 'hello' }));
  }

  private send(message: Record<string, unknown>): void {
    this.frame.contentWindow?.postMessage({ ...message, target: 'pelorin-player' }, this.origin);
  }

  private receive(event: MessageEvent): void {
    if (event.source !== this.frame.contentWindow || event.origin !== this.origin) return;
    const data = event.data as PageMessage | null;
    if (!data || data.source !== 'pelorin-player') return;
    if (data.type === 'ready' || data.type === 'waiting') this.stopHello();
    if (data.type === 'ready' && !this.ready) {
      this.ready = true;
      this.events.onReady();
    } else if (data.type === 'state' && typeof data.state === 'number') {
      this.events.onState(data.state);
    } else if (data.type === 'loaded' || data.type === 'time') {
      if (Number.isFinite(data.duration)) this.length = Number(data.duration);
      if (Number.isFinite(data.currentTime)) this.time = Number(data.currentTime);
    } else if (data.type === 'error') {
      this.events.onError(String(data.code ?? 'video_playback_failed'));
    }
  }

  private stopHello(): void {
    if (this.hello !== null) clearInterval(this.hello);
    this.hello = null;
  }

  load(request: LoadRequest): void {
    this.time = request.start;
    this.length = 0;
    this.send({
      type: 'load',
      videoId: request.videoId,
      start: request.start,
      end: request.end ?? 0,
      autoplay: request.autoplay,
      controls: this.options.controls,
    });
    if (this.options.muted) this.send({ type: 'mute' });
  }

  play = () => this.send({ type: 'play' });
  pause = () => this.send({ type: 'pause' });
  seek = (seconds: number) => this.send({ type: 'seek', seconds });
  setVolume(level: number, muted: boolean): void {
    if (muted || level === 0) this.send({ type: 'mute' });
    else {
      this.send({ type: 'unmute' });
      this.send({ type: 'volume', volume: level });
    }
  }
  currentTime = () => this.time;
  duration = () => this.length;

  destroy(): void {
    this.stopHello();
    window.removeEventListener('message', this.listener);
    this.frame.remove();
  }
}
