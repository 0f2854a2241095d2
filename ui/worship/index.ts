// Worship media: the playlist step, the players, captions, the song invitation page, search and
// import, the clip editor and the worship projection.
export {
  DEFAULT_DOXOLOGY_VIDEO_ID,
  doxologyVideoId,
  parseVideoId,
  watchLink,
  thumbnailPath,
  nextThumbnailQuality,
  type ThumbnailQuality,
} from './videoId';
export {
  expandPlaylistItems,
  clipRange,
  type PlaybackEntry,
  type PlaylistClip,
  type PlaylistItemClips,
} from './playback';
export { normaliseWorshipMode, usesPlaylist, usesLyricsSlides, lastLyricsSlide, type WorshipMode } from './mode';
export { audioState, audioStreamUrl, requestAudioExtraction, videoDuration, type AudioState } from './audio';
export { dropTarget, gapIndex, moveItem, rowShift, slotHeight, type RowBox } from './reorder';
export { useRowDrag } from './useRowDrag';
export { WorshipStep } from './step/WorshipStep';
export type { WorshipStepHost, WorshipFields, WorshipBulletin } from './step/types';
export { WorshipSongsScreen } from './invite/WorshipSongsScreen';
export { DoxologyPlayer } from './DoxologyPlayer';
export { ProjectorWorshipPanel } from './projection/ProjectorWorshipPanel';
export { useWorshipProjectionParts } from './projection/WorshipProjection';
