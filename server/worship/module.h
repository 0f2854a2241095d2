#pragma once
#include "app/module.h"

namespace pelorin::server::media {
class MediaService;
class Offload;
}  // namespace pelorin::server::media

namespace pelorin::server::worship {

// The worship playlist of each bulletin (/v1/bulletins/{id}/worship-playlist…),
// the worship-team list, and the invitation pages' requests (/v1/playlists/invite/…).
void install(Module& m);
void add_migrations(store::Store& store);

class WorshipService;
void add_routes(http::RouteTable& routes, WorshipService& service, media::MediaService& media,
                media::Offload& offload);

}  // namespace pelorin::server::worship
