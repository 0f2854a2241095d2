// Worship playlist items turned into what the players play (the worship media's rule).
export {
  expandPlaylistItems,
  type PlaybackEntry,
  type PlaylistClip,
  type PlaylistItemClips as PlaylistItem,
} from '../worship';
