#include "bulletins/module.h"

#include "bulletins/service.h"
#include "events/service.h"

namespace pelorin::server::bulletins {
namespace {

std::vector<store::Migration> migrations() {
  return {{"bulletins",
           1,
           {"CREATE TABLE bulletins ("
            " id TEXT PRIMARY KEY,"
            " service_date TEXT NOT NULL UNIQUE,"
            " status TEXT NOT NULL,"
            " scripture_book TEXT NOT NULL,"
            " scripture_reference TEXT NOT NULL,"
            " fields TEXT NOT NULL,"
            " preferred_book TEXT NOT NULL,"
            " preferred_reference TEXT NOT NULL,"
            " playlist_version BIGINT NOT NULL,"
            " created_at TEXT NOT NULL,"
            " created_by TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE TABLE bulletin_announcements ("
            " bulletin_id TEXT NOT NULL REFERENCES bulletins(id) ON DELETE CASCADE,"
            " id TEXT NOT NULL,"
            " sort_order INTEGER NOT NULL,"
            " category TEXT NOT NULL,"
            " title TEXT NOT NULL,"
            " body TEXT NOT NULL,"
            " PRIMARY KEY (bulletin_id, id))"},
           {}}};
}

}  // namespace

void add_migrations(store::Store& store) {
  for (auto& migration : migrations()) store.add_migration(std::move(migration));
}

void install(Module& m) {
  add_migrations(m.store);
  auto& events = m.registry.get<events::Events>();
  auto service = std::make_shared<BulletinService>(m.store, events, m.clock);
  m.registry.provide(service);
  add_routes(m.routes, *service, events.hub());
}

}  // namespace pelorin::server::bulletins
