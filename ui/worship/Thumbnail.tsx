// A video's picture through our service, trying the next size when one is missing.
import { useEffect, useState } from 'react';
import { apiBaseUrl } from '../api';
import { nextThumbnailQuality, thumbnailPath, type ThumbnailQuality } from './videoId';

export function Thumbnail(props: {
  readonly videoId: string;
  readonly start?: ThumbnailQuality;
  readonly alt?: string;
}) {
  const start = props.start ?? 'mqdefault';
  const [quality, setQuality] = useState<ThumbnailQuality | null>(start);
  useEffect(() => setQuality(start), [props.videoId, start]);
  return (
    <img
      className="video-thumbnail"
      src={`${apiBaseUrl()}${thumbnailPath(props.videoId, quality ?? start)}`}
      alt={props.alt ?? ''}
      loading="lazy"
      data-quality={quality ?? 'none'}
      onError={() => setQuality((q) => (q ? nextThumbnailQuality(start, q) : null))}
    />
  );
}
