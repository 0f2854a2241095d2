#include "invitations/module.h"

#include <iostream>

#include "bulletins/service.h"
#include "invitations/service.h"
#include "uploads/service.h"

namespace pelorin::server::invitations {

void add_migrations(store::Store& store) {
  store.add_migration({"invitations",
                       1,
                       {"CREATE TABLE section_invitations ("
                        " id TEXT PRIMARY KEY,"
                        " token_hash TEXT NOT NULL UNIQUE,"
                        " bulletin_id TEXT NOT NULL REFERENCES bulletins(id) ON DELETE CASCADE,"
                        " section_id TEXT NOT NULL,"
                        " email TEXT NOT NULL,"
                        " created_by TEXT NOT NULL,"
                        " created_at TEXT NOT NULL)",
                        "CREATE INDEX section_invitations_section"
                        " ON section_invitations (bulletin_id, section_id)"},
                       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  auto& blobs = m.registry.get<uploads::BlobsService>();
  auto service = std::make_shared<InvitationsService>(
      m.store, m.registry.get<bulletins::BulletinService>(), blobs, m.mailer,
      TokenKey::load_or_create(m.settings.data_dir / "keys" / "invitations.key"), PptConverter(),
      ChurchClock(m.settings.time_zone), InvitationsConfig{m.settings.link_origin()}, m.clock);
  m.registry.provide(service);
  // Every half minute: a Saturday run a few seconds after 09:00, and a
  // service started later that Saturday catches up in its first half minute.
  m.every(std::chrono::seconds(30), [s = service.get()] {
    try {
      s->run_saturday();
    } catch (const std::exception& e) {
      std::cerr << "invitations: Saturday round failed: " << e.what() << "\n";
    }
  });
  add_routes(m.routes, *service, blobs);
}

}  // namespace pelorin::server::invitations
