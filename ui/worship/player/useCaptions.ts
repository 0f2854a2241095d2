// The caption cues of the playing video, fetched again whenever the video or its language
// changes; an answer for a video no longer playing is dropped, a failure shows nothing.
import { useEffect, useState } from 'react';
import { backendRequest, readJson } from '../../api';
import { captionLanguage, cuesOf, type Cue } from '../captions';

export function useCaptions(videoId: string | undefined): readonly Cue[] {
  const [cues, setCues] = useState<readonly Cue[]>([]);
  const language = videoId ? captionLanguage(videoId) : 'en';
  useEffect(() => {
    setCues([]);
    if (!videoId) return;
    let current = true;
    const path = `/v1/youtube/videos/${encodeURIComponent(videoId)}/captions?subtitleLang=${language}`;
    backendRequest(path)
      .then((response) => readJson(response))
      .then((answer) => current && setCues(cuesOf(answer)))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [videoId, language]);
  return cues;
}
