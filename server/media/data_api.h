#pragma once
// The video service's public data interface as the gateway reads it: answers
// turned into our own rows, and its failures into our codes. No I/O here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace pelorin::server::media {

struct VideoResult {
  std::string video_id;
  std::string title;
  std::string channel_title;
  std::string thumbnail_url;
};

struct SearchPage {
  std::vector<VideoResult> results;
  std::string next_page_token;  // empty: no further page
};

struct VideoDetails {
  std::string video_id;
  std::string title;
  std::string channel_title;
  double duration_s = 0;  // 0: unknown (live streams, premieres)
};

struct ListPage {
  std::vector<VideoResult> entries;  // a playlist's videos, in its order
  std::string next_page_token;
};

struct AccountPlaylist {
  std::string id;
  std::string title;
  long long item_count = 0;
};

struct AccountPlaylistsPage {
  std::vector<AccountPlaylist> playlists;
  std::string next_page_token;
};

// "PT4M13S", "P1DT2H", "PT1.5S" → seconds; nullopt when not a duration.
std::optional<double> iso8601_duration_s(std::string_view text);

// Each reader throws nothing: a shape it cannot read is `fallback`.
Result<SearchPage> read_search(const Json& answer, Err fallback);
Result<std::vector<VideoDetails>> read_videos(const Json& answer, Err fallback);
Result<ListPage> read_playlist_items(const Json& answer, Err fallback);
Result<AccountPlaylistsPage> read_account_playlists(const Json& answer, Err fallback);

// The code for a failed answer of the data interface (its `error.errors[].reason`
// and status), `fallback` when nothing more specific fits.
Err data_api_error(long status, std::string_view body, Err fallback);

}  // namespace pelorin::server::media
