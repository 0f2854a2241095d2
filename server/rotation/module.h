#pragma once
#include "app/module.h"

namespace pelorin::server::rotation {

// The service rotation read from the shared drive: schedules per quarter, the
// drive status, browsing and choosing the spreadsheet, and a sync on request
// and every 30 minutes.
void install(Module& m);

void add_migrations(store::Store& store);

class RotationService;
// /v1/bulletins/service-rotation/schedule and /v1/bulletins/drive-sync/…
void add_routes(http::RouteTable& routes, RotationService& service);

}  // namespace pelorin::server::rotation
