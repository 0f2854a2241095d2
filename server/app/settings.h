#pragma once
// Command line and PELORIN_* environment settings of the service.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::server {

struct Settings {
  std::string listen_host = "127.0.0.1";
  std::uint16_t listen_port = 8787;
  std::filesystem::path data_dir;
  std::string database_url;  // "sqlite:PATH" or "postgresql://…"
  std::vector<std::string> public_origins;
  std::string host_origin = "pelorin://localhost";  // the desktop host's local origin
  std::string smtp_url;
  std::string smtp_user;
  std::string smtp_password;  // environment only: a command line is visible to every user
  // Certificates to trust for the SMTP server instead of the system's (a private CA).
  std::filesystem::path smtp_ca_file;
  std::string mail_from;
  std::filesystem::path mail_dir;
  std::filesystem::path ui_dir;
  // The church's template decks (template.pptx, birthday/, themes/).
  std::filesystem::path assets_dir;
  // Bible modules of the operator's own, beside the system's SWORD library.
  std::filesystem::path sword_library;
  std::string scripture_en_module = "engWEB2015eb";  // World English Bible (Debian sword-text-web)
  std::string scripture_zh_module;                   // none unless the operator installs one
  std::string time_zone;
  // The shared drive's service account: its JSON key file (never logged), and
  // where the drive is reached (tests point it at a fake on loopback).
  std::filesystem::path drive_key_file;
  std::string drive_api_base = "https://www.googleapis.com";
  // The video service: the server's key for its data interface, users'
  // sign-in (the client secret from the environment only), where it is
  // reached (tests point these at a fake on loopback) and the helper programs.
  std::string youtube_api_key;
  std::string youtube_oauth_client_id;
  std::string youtube_oauth_client_secret;
  std::string youtube_oauth_redirect_uri;  // default: <link origin>/v1/youtube/oauth/callback
  std::string youtube_data_api_base = "https://www.googleapis.com/youtube/v3";
  std::string youtube_image_base = "https://i.ytimg.com";
  std::string youtube_oauth_authorize_url = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string youtube_oauth_token_url = "https://oauth2.googleapis.com/token";
  std::string youtube_watch_base = "https://www.youtube.com/watch?v=";
  std::string youtube_player_script = "https://www.youtube.com/iframe_api";
  std::int64_t youtube_daily_quota = 10000;
  long youtube_timeout_ms = 8000;
  std::string ytdlp_path = "yt-dlp";
  std::string ffmpeg_path = "ffmpeg";
  std::int64_t audio_extract_timeout_s = 600;  // then the downloader is killed
  std::int64_t access_token_ttl_s = 3600;
  std::int64_t refresh_token_ttl_s = 30LL * 24 * 3600;
  std::int64_t reset_token_ttl_s = 3600;
  int rate_limit_address = 10;  // per minute; 0 turns the limit off
  int rate_limit_email = 5;     // per minute
  unsigned threads = 0;         // 0: twice the number of cores, at least 4
  // Requests that may block (database, password hashing, mail) run on this
  // many workers, never on the I/O threads; at most `queue` wait for one.
  unsigned workers = 16;
  unsigned queue = 256;
  // Parallel connections; 0: sized from the descriptor limit at start.
  std::size_t max_connections = 0;
  // Addresses of reverse proxies whose X-Forwarded-For is believed.
  std::vector<std::string> trusted_proxies;
  // SQLite: "full" syncs every commit to disk before it is acknowledged;
  // "normal" survives a killed process but may lose the last commits on power loss.
  std::string durability = "full";
  // Where stored files are kept: "folder" (the data folder), "database"
  // (PostgreSQL, shared by every instance) or "s3://bucket/prefix" (object
  // storage, shared likewise). Empty until parsed: then the database with
  // PostgreSQL, else the folder.
  std::string blob_store;
  // S3-compatible storage: "" reaches the provider's regional host; the
  // secret key comes from the environment only and is never logged.
  std::string s3_endpoint;
  std::string s3_region;
  std::string s3_access_key_id;
  std::string s3_secret_access_key;
  bool request_log = true;

  bool uses_postgresql() const;
  bool uses_s3() const;
  std::filesystem::path sqlite_path() const;
  // The origin that links in mails point to.
  std::string link_origin() const;
  std::vector<std::string> cors_origins() const;
};

// What the command line asked for.
struct Command {
  enum class Kind {
    serve,
    users_add,
    api_keys_add,
    api_keys_list,
    api_keys_revoke,
    migrate,
    help
  } kind = Kind::help;
  Settings settings;
  std::string email;         // users add
  std::string role;          // users add, api-keys add
  std::string first_name;    // users add
  std::string last_name;     // users add
  std::string label;         // api-keys add
  std::string key_id;        // api-keys revoke
  std::string migrate_from;  // migrate: sqlite:PATH
  std::string migrate_to;    // migrate: postgresql://…
};

using Env = std::function<std::optional<std::string>(const char*)>;
Env process_env();

// Throws std::invalid_argument with a message for the user on bad input.
Command parse_command_line(const std::vector<std::string>& args, const Env& env);
std::string help_text();

}  // namespace pelorin::server
