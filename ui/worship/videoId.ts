// Video ids of the video service: reading one from what a user pastes (a bare 11-character id
// or one of the service's link forms), thumbnails through our service, the default doxology.

const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;

export function isVideoId(text: string): boolean {
  return VIDEO_ID.test(text);
}

export function parseVideoId(input: string): string | null {
  const text = input.trim();
  if (!text) return null;
  if (isVideoId(text)) return text;
  let url: URL;
  try {
    url = new URL(/^https?:/i.test(text) ? text : `https://${text}`);
  } catch {
    return null;
  }
  const host = url.hostname.toLowerCase().replace(/^www\./, '');
  if (host === 'youtu.be') {
    const first = url.pathname.split('/')[1] ?? '';
    return isVideoId(first) ? first : null;
  }
  if (host === 'youtube.com' || host === 'm.youtube.com' || host === 'music.youtube.com') {
    const v = url.searchParams.get('v') ?? '';
    if (isVideoId(v)) return v;
    const match = /^\/(?:shorts|embed|live|v)\/([A-Za-z0-9_-]{11})/.exec(url.pathname);
    return match ? match[1] : null;
  }
  return null;
}

/** The doxology recording used when a bulletin names none. */
export const DEFAULT_DOXOLOGY_VIDEO_ID = 'pLV8b0ycWZs';

export function doxologyVideoId(text: string): string {
  return text.trim() || DEFAULT_DOXOLOGY_VIDEO_ID;
}

export function watchLink(videoId: string): string {
  return `https://www.youtube.com/watch?v=${videoId}`;
}

export type ThumbnailQuality = 'maxresdefault' | 'sddefault' | 'hqdefault' | 'mqdefault' | 'default';

// Not every video has every size; an image that fails tries the next one in its start's order.
const QUALITY_ORDER: Readonly<Record<ThumbnailQuality, readonly ThumbnailQuality[]>> = {
  maxresdefault: ['maxresdefault', 'sddefault', 'hqdefault', 'mqdefault', 'default'],
  sddefault: ['sddefault', 'hqdefault', 'mqdefault', 'default'],
  hqdefault: ['hqdefault', 'mqdefault', 'default'],
  mqdefault: ['mqdefault', 'hqdefault', 'default'],
  default: ['default', 'mqdefault', 'hqdefault'],
};

export function nextThumbnailQuality(start: ThumbnailQuality, current: ThumbnailQuality): ThumbnailQuality | null {
  const order = QUALITY_ORDER[start];
  const at = order.indexOf(current);
  return at < 0 ? null : (order[at + 1] ?? null);
}

/** The service's path of a thumbnail (the caller makes it a full address). */
export function thumbnailPath(videoId: string, quality: ThumbnailQuality = 'mqdefault'): string {
  return `/v1/youtube/thumbnails/${encodeURIComponent(videoId)}?quality=${quality}`;
}

const IMAGE_HOSTS = ['i.ytimg.com', 'ytimg.com'];

/** A search result's picture: the given address unless it points at the video service's images,
 * which are read through our service (the path) like every other thumbnail. */
export function resultThumbnail(videoId: string, given: string | null | undefined): string {
  let host = '';
  try {
    host = given ? new URL(given).hostname.toLowerCase() : '';
  } catch {
    host = '';
  }
  if (!host || host === IMAGE_HOSTS[0] || host === IMAGE_HOSTS[1] || host.endsWith(`.${IMAGE_HOSTS[1]}`)) {
    return thumbnailPath(videoId);
  }
  return given!;
}
