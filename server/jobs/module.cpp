#include "jobs/module.h"

#include "jobs/service.h"
#include "uploads/service.h"

namespace pelorin::server::jobs {

void add_migrations(store::Store& store) {
  store.add_migration({"jobs",
                       1,
                       {"CREATE TABLE jobs ("
                        " id TEXT PRIMARY KEY,"
                        " created_by TEXT NOT NULL,"
                        " created_at TEXT NOT NULL,"
                        " output_blob_id TEXT NOT NULL DEFAULT '',"
                        " updated_at TEXT NOT NULL)"},
                       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  auto service =
      std::make_shared<JobsService>(m.store, m.registry.get<uploads::BlobsService>(), m.clock);
  m.registry.provide(service);
  add_routes(m.routes, *service);
}

}  // namespace pelorin::server::jobs
