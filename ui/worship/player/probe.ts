// Measuring a video's length with a hidden, silent player when the service cannot tell.
import { playerFactory } from './factory';

const GIVE_UP_MS = 12_000;
const READ_EVERY_MS = 250;

export function measureVideoLength(videoId: string): Promise<number | null> {
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:-10000px;top:0;width:320px;height:180px;overflow:hidden';
    document.body.appendChild(box);
    let reader: ReturnType<typeof setInterval> | undefined;
    let done = false;
    const finish = (length: number | null) => {
      if (done) return;
      done = true;
      clearInterval(reader);
      clearTimeout(limit);
      player.destroy();
      box.remove();
      resolve(length);
    };
    const limit = setTimeout(() => finish(null), GIVE_UP_MS);
    const player = playerFactory()(
      box,
      { controls: false, muted: true },
      {
        onReady: () => {
          player.load({ videoId, start: 0, end: null, autoplay: false });
          reader = setInterval(() => {
            const d = player.duration();
            if (Number.isFinite(d) && d > 0) finish(Math.floor(d));
          }, READ_EVERY_MS);
        },
        onState: () => undefined,
        onError: () => finish(null),
      },
    );
  });
}
