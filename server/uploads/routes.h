#pragma once
#include "app/module.h"

namespace pelorin::server::uploads {

// Registers stored files: the blob and upload-session schema, /v1/uploads and
// /v1/blobs/ routes; provides BlobsService to other domains.
void install(Module& m);

// The domain's schema, also for tests that use a bare store.
void add_migrations(store::Store& store);

}  // namespace pelorin::server::uploads
