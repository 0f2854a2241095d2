#pragma once
#include "app/module.h"

namespace pelorin::server::uploads {

// Registers stored files: the blob and upload-session schema and routes;
// provides BlobsService to other domains.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

class BlobsService;
struct BlobInfo;
// The stored file as a download: its type, its name in Content-Disposition,
// and a content ETag. Also for other domains' file links (invitee downloads).
http::Response file_response(BlobsService& service, const BlobInfo& blob,
                             bool as_pptx_preview = false);

// /v1/uploads (single and chunked) and /v1/blobs/ (content, preview).
void add_routes(http::RouteTable& routes, BlobsService& service);

}  // namespace pelorin::server::uploads
