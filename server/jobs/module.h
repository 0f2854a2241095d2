#pragma once
#include "app/module.h"

namespace pelorin::server::jobs {

// Registers the jobs schema and routes. Jobs store their output through the
// uploads domain's stored files, so they are installed after it.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class JobsService;
// POST /v1/jobs, GET /v1/jobs/{jobId}, PUT /v1/jobs/{jobId}/output.
void add_routes(http::RouteTable& routes, JobsService& service);

}  // namespace pelorin::server::jobs
