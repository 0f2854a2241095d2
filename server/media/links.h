#pragma once
// Video ids and the links people paste: watch pages, short links, embeds,
// shorts, and whole playlists of the video service.
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::media {

// Exactly 11 characters of [A-Za-z0-9_-].
bool is_video_id(std::string_view text);
// Playlist ids: 10–64 characters of the same alphabet.
bool is_playlist_id(std::string_view text);

// The video a text names: a bare id, or a link on the short-link domain
// (first path segment) or the main, mobile or music domain (`v`, else
// /shorts/, /embed/, /live/, /v/ followed by an id). Anything else: none.
std::optional<std::string> parse_video_id(std::string_view text);

struct VideoLink {
  enum class Kind { video, playlist } kind = Kind::video;
  std::string id;
};

// What a pasted text adds to a playlist: one video (a video link wins when it
// also names a list, since that is the song the person was watching), or a
// whole playlist (a /playlist?list= link on the main domains).
std::optional<VideoLink> parse_link(std::string_view text);

}  // namespace pelorin::server::media
