#include "uploads/module.h"

#include "uploads/service.h"

namespace pelorin::server::uploads {
namespace {

store::Migration schema() {
  return {"uploads",
          1,
          {
              "CREATE TABLE blobs (id TEXT PRIMARY KEY, sha256 TEXT NOT NULL, size BIGINT NOT NULL,"
              " mime_type TEXT NOT NULL, file_name TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
              " title_en TEXT NOT NULL DEFAULT '', title_zh_cn TEXT NOT NULL DEFAULT '',"
              " title_zh_tw TEXT NOT NULL DEFAULT '', composer TEXT NOT NULL DEFAULT '',"
              " author TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '',"
              " created_by TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)",
              "CREATE INDEX blobs_sha256 ON blobs (sha256)",
              "CREATE TABLE upload_sessions (id TEXT PRIMARY KEY, owner TEXT NOT NULL, file_name "
              "TEXT NOT NULL,"
              " size BIGINT NOT NULL, chunk_size BIGINT NOT NULL, total_chunks BIGINT NOT NULL, "
              "meta TEXT NOT NULL,"
              " expires_ms BIGINT NOT NULL, blob_id TEXT NOT NULL DEFAULT '')",
          },
          {}};
}

}  // namespace

void add_migrations(store::Store& store) {
  store.add_migration(schema());
}

void install(Module& m) {
  add_migrations(m.store);
  auto service = std::make_shared<BlobsService>(m.store, m.blobs, UploadLimits{}, m.clock);
  m.registry.provide(service);
  m.every(std::chrono::seconds(600), [s = service.get()] {
    try {
      s->purge_expired();
    } catch (const std::exception&) {
      // Busy database or file system: the next round tries again.
    }
  });
  add_routes(m.routes, *service);
}

}  // namespace pelorin::server::uploads
