#pragma once
#include "app/module.h"
#include "events/hub.h"

namespace pelorin::server::bulletins {

// Registers the bulletin schema and routes, and provides BulletinService to
// the domains installed after it (worship playlists, theme options,
// invitations write through it so their changes are stamped and streamed).
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class BulletinService;
// The /v1/bulletins records, announcements, version, event stream and
// scripture preference.
void add_routes(http::RouteTable& routes, BulletinService& service, events::EventHub& hub);

}  // namespace pelorin::server::bulletins
