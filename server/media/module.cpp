#include "media/module.h"

#include "accounts/service.h"
#include "media/offload.h"
#include "media/repo.h"
#include "media/service.h"
#include "uploads/service.h"

namespace pelorin::server::media {

void add_migrations(store::Store& store) {
  store.add_migration(
      {"media",
       1,
       {"CREATE TABLE video_details (video_id TEXT PRIMARY KEY, title TEXT NOT NULL,"
        " channel_title TEXT NOT NULL, duration_s DOUBLE PRECISION NOT NULL,"
        " fetched_at_ms BIGINT NOT NULL)",
        "CREATE TABLE video_quota (day TEXT PRIMARY KEY, units BIGINT NOT NULL)",
        "CREATE TABLE video_searches (user_id TEXT NOT NULL, query TEXT NOT NULL,"
        " created_at_ms BIGINT NOT NULL)",
        "CREATE INDEX video_searches_time ON video_searches (created_at_ms)",
        "CREATE TABLE video_additions (video_id TEXT NOT NULL, title TEXT NOT NULL,"
        " channel_title TEXT NOT NULL, added_at_ms BIGINT NOT NULL)",
        "CREATE INDEX video_additions_time ON video_additions (added_at_ms)",
        "CREATE TABLE video_audio (video_id TEXT PRIMARY KEY, status TEXT NOT NULL,"
        " blob_id TEXT NOT NULL, title TEXT NOT NULL, error TEXT NOT NULL,"
        " updated_at_ms BIGINT NOT NULL)",
        "CREATE TABLE video_captions (video_id TEXT NOT NULL, lang TEXT NOT NULL,"
        " cues TEXT NOT NULL, fetched_at_ms BIGINT NOT NULL, PRIMARY KEY (video_id, lang))",
        "CREATE TABLE video_accounts (user_id TEXT PRIMARY KEY, access_token TEXT NOT NULL,"
        " refresh_token TEXT NOT NULL, expires_at_ms BIGINT NOT NULL)",
        "CREATE TABLE video_oauth_states (state_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL,"
        " return_url TEXT NOT NULL, return_hash TEXT NOT NULL, return_playlist_id TEXT NOT NULL,"
        " expires_at_ms BIGINT NOT NULL)"},
       {}});
  // Which extraction run owns an audio row and until when, so a run cut off
  // by a stopped or crashed service is started again instead of waited on.
  store.add_migration({"media",
                       2,
                       {"ALTER TABLE video_audio ADD COLUMN run_id TEXT NOT NULL DEFAULT ''",
                        "ALTER TABLE video_audio ADD COLUMN deadline_ms BIGINT NOT NULL DEFAULT 0"},
                       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  const auto& s = m.settings;
  UpstreamConfig up;
  up.api_key = s.youtube_api_key;
  up.data_api_base = s.youtube_data_api_base;
  up.image_base = s.youtube_image_base;
  up.oauth_authorize_url = s.youtube_oauth_authorize_url;
  up.oauth_token_url = s.youtube_oauth_token_url;
  up.oauth_client_id = s.youtube_oauth_client_id;
  up.oauth_client_secret = s.youtube_oauth_client_secret;
  up.timeout_ms = s.youtube_timeout_ms;

  MediaConfig config;
  config.daily_quota = s.youtube_daily_quota;
  config.thumbnail_dir = s.data_dir / "thumbnails";
  config.work_dir = s.data_dir / "media-work";
  config.ytdlp = s.ytdlp_path;
  config.ffmpeg = s.ffmpeg_path;
  config.extract_limit_ms = s.audio_extract_timeout_s * 1000;
  config.watch_base = s.youtube_watch_base;
  config.oauth_redirect_uri = s.youtube_oauth_redirect_uri.empty()
                                  ? s.link_origin() + "/v1/youtube/oauth/callback"
                                  : s.youtube_oauth_redirect_uri;
  config.return_origins = s.cors_origins();

  auto secrets = std::make_shared<SecretBox>(s.data_dir / "secrets" / "service.key");
  m.registry.provide(secrets);
  auto service =
      std::make_shared<MediaService>(m.store, make_http_video_service(up), config, secrets,
                                     &m.registry.get<uploads::BlobsService>(), m.clock);
  m.registry.provide(service);
  // Its threads mostly wait on the video service (a search takes a few hundred
  // milliseconds over the internet): one for each of 32 searches in flight.
  auto offload = std::make_shared<Offload>(32);
  m.registry.provide(offload);
  // Running extractions are ended (and recorded as failed) first, so the pool
  // does not wait out their time limit.
  m.on_stop([service, offload] {
    service->stop();
    offload->stop();
  });
  if (auto* accounts = m.registry.find<accounts::AccountsService>()) {
    accounts->on_user_deleted([service](soci::session& sql, const std::string& user_id) {
      service->forget_user(sql, user_id);
    });
  }
  add_routes(m.routes, *service, *offload, {s.youtube_player_script, s.cors_origins()});
}

}  // namespace pelorin::server::media
