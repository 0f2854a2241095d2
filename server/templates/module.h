#pragma once
#include "app/module.h"
#include "templates/service.h"

namespace pelorin::server::templates {

// Serves the template deck, its slide count, the birthday slide of each month
// and the theme slide of each built-in option key from the assets folder.
void install(Module& m);

// GET /v1/bulletins/template/{file,slides,birthday/{month},theme/{key}}.
void add_routes(http::RouteTable& routes, TemplateFiles& files);

}  // namespace pelorin::server::templates
