#include "themes/module.h"

#include "bulletins/service.h"
#include "themes/service.h"
#include "uploads/service.h"

namespace pelorin::server::themes {

void add_migrations(store::Store& store) {
  store.add_migration({"themes",
                       1,
                       {"CREATE TABLE theme_options ("
                        " key TEXT PRIMARY KEY,"
                        " kind TEXT NOT NULL,"
                        " title TEXT NOT NULL,"
                        " blob_id TEXT NOT NULL,"
                        " created_by TEXT NOT NULL,"
                        " created_at TEXT NOT NULL)",
                        "CREATE TABLE holiday_templates ("
                        " key TEXT PRIMARY KEY,"
                        " blob_id TEXT NOT NULL,"
                        " updated_by TEXT NOT NULL,"
                        " updated_at TEXT NOT NULL)"},
                       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  auto& bulletins = m.registry.get<bulletins::BulletinService>();
  auto& blobs = m.registry.get<uploads::BlobsService>();
  auto service = std::make_shared<ThemesService>(
      m.store, [&blobs](const std::string& id) { return blobs.find(id).has_value(); },
      [&bulletins](const std::string& key) { (void)bulletins.clear_choice(key); }, m.clock);
  bulletins.set_theme_blob_lookup(&ThemesService::template_for);
  m.registry.provide(service);
  add_routes(m.routes, *service);
}

}  // namespace pelorin::server::themes
