#pragma once
#include "app/module.h"
#include "scripture/service.h"

namespace pelorin::server::scripture {

// Reads the Bible modules named by the settings and serves scripture bodies.
void install(Module& m);

// GET /v1/bulletins/scripture-bodies.
void add_routes(http::RouteTable& routes, ScriptureService& service);

}  // namespace pelorin::server::scripture
