#include "worship/module.h"

#include "accounts/service.h"
#include "bulletins/service.h"
#include "media/offload.h"
#include "media/service.h"
#include "worship/service.h"

namespace pelorin::server::worship {

void add_migrations(store::Store& store) {
  store.add_migration(
      {"worship",
       1,
       {"CREATE TABLE worship_playlists (id TEXT PRIMARY KEY,"
        " bulletin_id TEXT NOT NULL UNIQUE REFERENCES bulletins(id) ON DELETE CASCADE,"
        " title TEXT NOT NULL, created_at TEXT NOT NULL)",
        "CREATE TABLE worship_items (id TEXT PRIMARY KEY,"
        " playlist_id TEXT NOT NULL REFERENCES worship_playlists(id) ON DELETE CASCADE,"
        " position BIGINT NOT NULL, video_id TEXT NOT NULL, youtube_url TEXT NOT NULL,"
        " title TEXT NOT NULL, play_clips TEXT NOT NULL, added_by TEXT NOT NULL,"
        " created_at TEXT NOT NULL, UNIQUE (playlist_id, video_id))",
        "CREATE TABLE worship_invitations (id TEXT PRIMARY KEY,"
        " playlist_id TEXT NOT NULL REFERENCES worship_playlists(id) ON DELETE CASCADE,"
        " bulletin_id TEXT NOT NULL, created_by TEXT NOT NULL, created_at_ms BIGINT NOT NULL,"
        " expires_at_ms BIGINT NOT NULL)"},
       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  auto& accounts = m.registry.get<accounts::AccountsService>();
  auto members = [&accounts] {
    std::vector<Member> out;
    for (const auto& u : accounts.list_users()) {
      if (u.role != Role::worship_team) continue;
      std::string name = trim(u.first_name + " " + u.last_name);
      out.push_back({u.id, name, u.email});
    }
    return out;
  };
  auto service = std::make_shared<WorshipService>(
      m.store, m.registry.get<bulletins::BulletinService>(), m.registry.get<media::MediaService>(),
      m.mailer, members, m.registry.get<media::SecretBox>(), m.settings.link_origin(), m.clock);
  m.registry.provide(service);
  add_routes(m.routes, *service, m.registry.get<media::MediaService>(),
             m.registry.get<media::Offload>());
}

}  // namespace pelorin::server::worship
