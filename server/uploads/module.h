#pragma once
#include "app/module.h"

namespace pelorin::server::uploads {

// Registers stored files: the blob and upload-session schema and routes;
// provides BlobsService to other domains.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class BlobsService;
// /v1/uploads (single and chunked) and /v1/blobs/ (content, preview).
void add_routes(http::RouteTable& routes, BlobsService& service);

}  // namespace pelorin::server::uploads
