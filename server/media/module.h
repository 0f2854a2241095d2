#pragma once
#include "app/module.h"

namespace pelorin::server::media {

// The video-service gateway (/v1/youtube/), and MediaService for the worship
// playlists, which look up titles and playlists through it.
void install(Module& m);
void add_migrations(store::Store& store);

class MediaService;
struct SearchQuery;
// `q`, `limit`, `pageToken`, `offset` of a search request (also the invitation page's).
SearchQuery search_query_of(const http::Request& req);
class Offload;
struct PlayerSettings {
  std::string script_url;
  std::vector<std::string> allowed_origins;
};
void add_routes(http::RouteTable& routes, MediaService& service, Offload& offload,
                PlayerSettings player);

}  // namespace pelorin::server::media
