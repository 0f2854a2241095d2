// Reading a video id from what a user pastes: a bare 11-character id or one of the video
// service's link forms (watch, short link, shorts, embed, live, mobile and music hosts).

const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;

function isVideoId(text: string): boolean {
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

export function watchLink(videoId: string): string {
  return `https://www.youtube.com/watch?v=${videoId}`;
}
