#pragma once
#include "bulletins/service.h"
#include "events/hub.h"
#include "http/router.h"

namespace pelorin::server::bulletins {

// The /v1/bulletins records, announcements, version, event stream and
// scripture preference.
void add_routes(http::RouteTable& routes, BulletinService& service, events::EventHub& hub);

}  // namespace pelorin::server::bulletins
