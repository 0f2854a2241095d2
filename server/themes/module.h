#pragma once
#include "app/module.h"

namespace pelorin::server::themes {

// Holiday and activity options added by users and the holiday-template map
// (which presentation each option key uses). Installed after bulletins: it
// supplies the derived blob ids of every bulletin read and clears the choice
// of a deleted option through BulletinService.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class ThemesService;
// GET /v1/bulletins/holiday-templates, PUT …/holiday-templates/{key},
// POST /v1/bulletins/theme-options, PATCH and DELETE …/theme-options/{key}.
void add_routes(http::RouteTable& routes, ThemesService& service);

}  // namespace pelorin::server::themes
