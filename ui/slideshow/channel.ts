// The session's broadcast channel. A window's own listener hears what another object of the
// same window posts, so every message names its sender's role and receivers drop their own.
export type Role = 'presenter' | 'projector';

export type SlideshowMessage =
  | { type: 'sync'; currentSlide: number; totalSlides: number; from: Role }
  | { type: 'request-sync'; from: 'projector' }
  | { type: 'close'; from: Role }
  | { type: 'fullscreen'; from: 'presenter' };

export const channelName = (sessionId: string) => `bulletin-slideshow-${sessionId}`;

export interface SlideshowChannel {
  publish(message: SlideshowMessage): void;
  subscribe(handler: (message: SlideshowMessage) => void): () => void;
  close(): void;
}

export function openChannel(sessionId: string): SlideshowChannel {
  const channel = new BroadcastChannel(channelName(sessionId));
  return {
    publish: (message) => channel.postMessage(message),
    subscribe: (handler) => {
      const listener = (event: MessageEvent) => {
        const data = event.data as SlideshowMessage | null;
        if (data && typeof data === 'object' && typeof data.type === 'string') handler(data);
      };
      channel.addEventListener('message', listener);
      return () => channel.removeEventListener('message', listener);
    },
    close: () => channel.close(),
  };
}

/** A sender that does not listen: a fresh object, one message, closed at once. */
export function publishOnce(sessionId: string, message: SlideshowMessage): void {
  const channel = openChannel(sessionId);
  try {
    channel.publish(message);
  } finally {
    channel.close();
  }
}
