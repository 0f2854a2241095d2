#include "app/settings.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "store/s3.h"

namespace pelorin::server {
namespace {

struct Flag {
  const char* name;  // "--listen"
  const char* env;   // "PELORIN_LISTEN"
  bool takes_value;
  std::function<void(Command&, const std::string&)> apply;
};

std::int64_t positive_number(const std::string& flag, const std::string& v) {
  try {
    std::size_t used = 0;
    const long long n = std::stoll(v, &used);
    if (used == v.size() && n >= 0) return n;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument(flag + " needs a whole number, got \"" + v + "\"");
}

void set_listen(Settings& s, const std::string& v) {
  const auto colon = v.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw std::invalid_argument("--listen needs HOST:PORT, got \"" + v + "\"");
  }
  std::string host = v.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const auto port = positive_number("--listen", v.substr(colon + 1));
  if (port > 65535) throw std::invalid_argument("--listen port out of range");
  s.listen_host = host;
  s.listen_port = static_cast<std::uint16_t>(port);
}

const std::vector<Flag>& flags() {
  static const std::
      vector<Flag>
          kFlags =
              {
                  {"--listen", "PELORIN_LISTEN", true,
                   [](Command& c, const std::string& v) { set_listen(c.settings, v); }},
                  {"--data", "PELORIN_DATA", true,
                   [](Command& c, const std::string& v) { c.settings.data_dir = v; }},
                  {"--database", "PELORIN_DATABASE", true,
                   [](Command& c, const std::string& v) { c.settings.database_url = v; }},
                  {"--public-origin", "PELORIN_PUBLIC_ORIGIN", true,
                   [](Command& c, const std::string& v) {
                     c.settings.public_origins.push_back(v);
                   }},
                  {"--host-origin", "PELORIN_HOST_ORIGIN", true,
                   [](Command& c, const std::string& v) { c.settings.host_origin = v; }},
                  {"--smtp-url", "PELORIN_SMTP_URL", true,
                   [](Command& c, const std::string& v) { c.settings.smtp_url = v; }},
                  {"--smtp-user", "PELORIN_SMTP_USER", true,
                   [](Command& c, const std::string& v) { c.settings.smtp_user = v; }},
                  {"--smtp-ca-file", "PELORIN_SMTP_CA_FILE", true,
                   [](Command& c, const std::string& v) { c.settings.smtp_ca_file = v; }},
                  {"--mail-from", "PELORIN_MAIL_FROM", true,
                   [](Command& c, const std::string& v) { c.settings.mail_from = v; }},
                  {"--mail-dir", "PELORIN_MAIL_DIR", true,
                   [](Command& c, const std::string& v) { c.settings.mail_dir = v; }},
                  {"--ui", "PELORIN_UI", true,
                   [](Command& c, const std::string& v) { c.settings.ui_dir = v; }},
                  {"--assets", "PELORIN_ASSETS", true,
                   [](Command& c, const std::string& v) { c.settings.assets_dir = v; }},
                  {"--sword-library", "PELORIN_SWORD_LIBRARY", true,
                   [](Command& c, const std::string& v) { c.settings.sword_library = v; }},
                  {"--scripture-en-module", "PELORIN_SCRIPTURE_EN_MODULE", true,
                   [](Command& c, const std::string& v) { c.settings.scripture_en_module = v; }},
                  {"--scripture-zh-module", "PELORIN_SCRIPTURE_ZH_MODULE", true,
                   [](Command& c, const std::string& v) { c.settings.scripture_zh_module = v; }},
                  {"--time-zone", "PELORIN_TIME_ZONE", true,
                   [](Command& c, const std::string& v) { c.settings.time_zone = v; }},
                  {"--drive-key-file", "PELORIN_DRIVE_KEY_FILE", true,
                   [](Command& c, const std::string& v) { c.settings.drive_key_file = v; }},
                  {"--drive-api-base", "PELORIN_DRIVE_API_BASE", true,
                   [](Command& c, const std::string& v) { c.settings.drive_api_base = v; }},
                  {"--youtube-api-key", "PELORIN_YOUTUBE_API_KEY", true,
                   [](Command& c, const std::string& v) { c.settings.youtube_api_key = v; }},
                  {"--youtube-oauth-client-id", "PELORIN_YOUTUBE_OAUTH_CLIENT_ID", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_oauth_client_id = v;
                   }},
                  {"--youtube-oauth-redirect-uri", "PELORIN_YOUTUBE_OAUTH_REDIRECT_URI", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_oauth_redirect_uri = v;
                   }},
                  {"--youtube-data-api-base", "PELORIN_YOUTUBE_DATA_API_BASE", true,
                   [](Command& c, const std::string& v) { c.settings.youtube_data_api_base = v; }},
                  {"--youtube-image-base", "PELORIN_YOUTUBE_IMAGE_BASE", true,
                   [](Command& c, const std::string& v) { c.settings.youtube_image_base = v; }},
                  {"--youtube-oauth-authorize-url", "PELORIN_YOUTUBE_OAUTH_AUTHORIZE_URL", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_oauth_authorize_url = v;
                   }},
                  {"--youtube-oauth-token-url", "PELORIN_YOUTUBE_OAUTH_TOKEN_URL", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_oauth_token_url = v;
                   }},
                  {"--youtube-watch-base", "PELORIN_YOUTUBE_WATCH_BASE", true,
                   [](Command& c, const std::string& v) { c.settings.youtube_watch_base = v; }},
                  {"--youtube-player-script", "PELORIN_YOUTUBE_PLAYER_SCRIPT", true,
                   [](Command& c, const std::string& v) { c.settings.youtube_player_script = v; }},
                  {"--youtube-daily-quota", "PELORIN_YOUTUBE_DAILY_QUOTA", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_daily_quota = positive_number("--youtube-daily-quota", v);
                   }},
                  {"--youtube-timeout", "PELORIN_YOUTUBE_TIMEOUT", true,
                   [](Command& c, const std::string& v) {
                     c.settings.youtube_timeout_ms = static_cast<long>(
                         std::max<std::int64_t>(1, positive_number("--youtube-timeout", v)));
                   }},
                  {"--ytdlp", "PELORIN_YTDLP", true,
                   [](Command& c, const std::string& v) { c.settings.ytdlp_path = v; }},
                  {"--ffmpeg", "PELORIN_FFMPEG", true,
                   [](Command& c, const std::string& v) { c.settings.ffmpeg_path = v; }},
                  {"--audio-extract-timeout", "PELORIN_AUDIO_EXTRACT_TIMEOUT", true,
                   [](Command& c, const std::string& v) {
                     c.settings.audio_extract_timeout_s = std::max<std::int64_t>(
                         1, positive_number("--audio-extract-timeout", v));
                   }},
                  {"--access-token-ttl", "PELORIN_ACCESS_TOKEN_TTL", true,
                   [](Command& c, const std::string& v) {
                     c.settings.access_token_ttl_s =
                         std::max<std::int64_t>(1, positive_number("--access-token-ttl", v));
                   }},
                  {"--rate-limit-address", "PELORIN_RATE_LIMIT_ADDRESS", true,
                   [](Command& c, const std::string& v) {
                     c.settings.rate_limit_address =
                         static_cast<int>(positive_number("--rate-limit-address", v));
                   }},
                  {"--rate-limit-email", "PELORIN_RATE_LIMIT_EMAIL", true,
                   [](Command& c, const std::string& v) {
                     c.settings.rate_limit_email =
                         static_cast<int>(positive_number("--rate-limit-email", v));
                   }},
                  {"--threads", "PELORIN_THREADS", true,
                   [](Command& c, const std::string& v) {
                     c.settings.threads = static_cast<unsigned>(positive_number("--threads", v));
                   }},
                  {"--workers", "PELORIN_WORKERS", true,
                   [](Command& c, const std::string& v) {
                     c.settings.workers = static_cast<unsigned>(
                         std::max<std::int64_t>(1, positive_number("--workers", v)));
                   }},
                  {"--queue", "PELORIN_QUEUE", true,
                   [](Command& c, const std::string& v) {
                     c.settings.queue = static_cast<unsigned>(positive_number("--queue", v));
                   }},
                  {"--max-connections", "PELORIN_MAX_CONNECTIONS", true,
                   [](Command& c, const std::string& v) {
                     c.settings.max_connections =
                         static_cast<std::size_t>(positive_number("--max-connections", v));
                   }},
                  {"--trusted-proxy", "PELORIN_TRUSTED_PROXY", true,
                   [](Command& c, const std::string& v) {
                     c.settings.trusted_proxies.push_back(v);
                   }},
                  {"--durability", "PELORIN_DURABILITY", true,
                   [](Command& c, const std::string& v) {
                     if (v != "full" && v != "normal")
                       throw std::invalid_argument("--durability is full or normal, got \"" + v +
                                                   "\"");
                     c.settings.durability = v;
                   }},
                  {"--blob-store", "PELORIN_BLOB_STORE", true,
                   [](Command& c, const std::string& v) {
                     if (v != "folder" && v != "database" && v.rfind("s3://", 0) != 0)
                       throw std::invalid_argument(
                           "--blob-store is folder, database or s3://BUCKET/PREFIX, got \"" + v +
                           "\"");
                     c.settings.blob_store = v;
                   }},
                  {"--s3-endpoint", "PELORIN_S3_ENDPOINT", true,
                   [](Command& c, const std::string& v) {
                     if (v.rfind("https://", 0) != 0 && v.rfind("http://", 0) != 0)
                       throw std::invalid_argument("--s3-endpoint needs an http(s):// URL, got \"" +
                                                   v + "\"");
                     c.settings.s3_endpoint = v;
                   }},
                  {"--s3-region", "PELORIN_S3_REGION", true,
                   [](Command& c, const std::string& v) { c.settings.s3_region = v; }},
                  {"--s3-access-key-id", "PELORIN_S3_ACCESS_KEY_ID", true,
                   [](Command& c, const std::string& v) { c.settings.s3_access_key_id = v; }},
                  {"--from", nullptr, true,
                   [](Command& c, const std::string& v) { c.migrate_from = v; }},
                  {"--to", nullptr, true,
                   [](Command& c, const std::string& v) { c.migrate_to = v; }},
                  {"--no-request-log", "PELORIN_NO_REQUEST_LOG", false,
                   [](Command& c, const std::string&) { c.settings.request_log = false; }},
                  {"--email", nullptr, true, [](Command& c, const std::string& v) { c.email = v; }},
                  {"--id", nullptr, true, [](Command& c, const std::string& v) { c.key_id = v; }},
                  {"--role", nullptr, true, [](Command& c, const std::string& v) { c.role = v; }},
                  {"--first-name", nullptr, true,
                   [](Command& c, const std::string& v) { c.first_name = v; }},
                  {"--last-name", nullptr, true,
                   [](Command& c, const std::string& v) { c.last_name = v; }},
                  {"--label", nullptr, true, [](Command& c, const std::string& v) { c.label = v; }},
              };
  return kFlags;
}

}  // namespace

bool Settings::uses_s3() const {
  return blob_store.rfind("s3://", 0) == 0;
}

bool Settings::uses_postgresql() const {
  return database_url.rfind("postgresql://", 0) == 0 || database_url.rfind("postgres://", 0) == 0;
}

std::filesystem::path Settings::sqlite_path() const {
  if (database_url.rfind("sqlite:", 0) == 0) return database_url.substr(7);
  return data_dir / "pelorin.db";
}

std::string Settings::link_origin() const {
  if (!public_origins.empty()) {
    std::string o = public_origins.front();
    while (!o.empty() && o.back() == '/') o.pop_back();
    return o;
  }
  const bool v6 = listen_host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + listen_host + "]" : listen_host) + ":" +
         std::to_string(listen_port);
}

std::vector<std::string> Settings::cors_origins() const {
  auto out = public_origins;
  if (!host_origin.empty()) out.push_back(host_origin);
  return out;
}

Env process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

Command parse_command_line(const std::vector<std::string>& args, const Env& env) {
  Command cmd;
  std::size_t i = 0;
  if (i < args.size() && (args[i] == "--help" || args[i] == "-h" || args[i] == "help")) return cmd;
  if (i < args.size() && args[i] == "serve") {
    cmd.kind = Command::Kind::serve;
    ++i;
  } else if (i + 1 < args.size() && args[i] == "users" && args[i + 1] == "add") {
    cmd.kind = Command::Kind::users_add;
    i += 2;
  } else if (i + 1 < args.size() && args[i] == "api-keys" && args[i + 1] == "add") {
    cmd.kind = Command::Kind::api_keys_add;
    i += 2;
  } else if (i + 1 < args.size() && args[i] == "api-keys" && args[i + 1] == "list") {
    cmd.kind = Command::Kind::api_keys_list;
    i += 2;
  } else if (i + 1 < args.size() && args[i] == "api-keys" && args[i + 1] == "revoke") {
    cmd.kind = Command::Kind::api_keys_revoke;
    i += 2;
  } else if (i < args.size() && args[i] == "migrate") {
    cmd.kind = Command::Kind::migrate;
    ++i;
  } else if (i == args.size()) {
    return cmd;
  } else {
    throw std::invalid_argument("unknown command \"" + args[i] + "\" (see --help)");
  }

  // Environment first, so the command line wins.
  for (const Flag& f : flags()) {
    if (f.env == nullptr) continue;
    if (auto v = env(f.env); v && !v->empty()) {
      if (std::string(f.name) == "--public-origin" || std::string(f.name) == "--trusted-proxy") {
        // A list in one variable: separated by commas.
        std::size_t start = 0;
        while (start <= v->size()) {
          const auto comma = v->find(',', start);
          const auto item =
              v->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          if (!item.empty()) f.apply(cmd, item);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      } else {
        f.apply(cmd, *v);
      }
    }
  }
  if (auto pw = env("PELORIN_SMTP_PASSWORD")) cmd.settings.smtp_password = *pw;
  if (auto secret = env("PELORIN_YOUTUBE_OAUTH_CLIENT_SECRET"))
    cmd.settings.youtube_oauth_client_secret = *secret;
  bool origins_from_cli = false;

  for (; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      cmd.kind = Command::Kind::help;
      return cmd;
    }
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags()) {
      if (name == f.name) flag = &f;
    }
    if (flag == nullptr)
      throw std::invalid_argument("unknown option \"" + name + "\" (see --help)");
    std::string value;
    if (flag->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw std::invalid_argument(name + " needs a value");
      }
    }
    if (name == "--public-origin" && !origins_from_cli) {
      cmd.settings.public_origins.clear();  // the command line replaces the environment's list
      origins_from_cli = true;
    }
    flag->apply(cmd, value);
  }

  if (cmd.settings.data_dir.empty()) {
    const auto home = env("HOME");
    cmd.settings.data_dir = std::filesystem::path(home.value_or(".")) / ".local/share/pelorin";
  }
  if (cmd.settings.database_url.empty()) {
    cmd.settings.database_url = "sqlite:" + (cmd.settings.data_dir / "pelorin.db").string();
  }
  if (cmd.settings.assets_dir.empty()) {
    // Built decks land in <build>/assets beside <build>/bin; an installed
    // service keeps them the same way, one folder up from the binary.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    cmd.settings.assets_dir =
        (ec ? std::filesystem::path(".") : exe.parent_path().parent_path()) / "assets";
  }
  if (cmd.settings.sword_library.empty())
    cmd.settings.sword_library = cmd.settings.data_dir / "sword";
  // A migration's settings describe its PostgreSQL target.
  const bool postgresql = cmd.settings.uses_postgresql() || cmd.kind == Command::Kind::migrate;
  if (cmd.settings.blob_store.empty()) cmd.settings.blob_store = postgresql ? "database" : "folder";
  if (cmd.settings.blob_store == "database" && !postgresql) {
    throw std::invalid_argument("--blob-store database needs a PostgreSQL --database");
  }
  if (cmd.settings.uses_s3()) {
    store::parse_s3_url(cmd.settings.blob_store);  // refuses a malformed bucket or prefix
    // The provider's usual variables, when the service's own are not set.
    if (cmd.settings.s3_region.empty())
      cmd.settings.s3_region = env("AWS_REGION").value_or("us-east-1");
    if (cmd.settings.s3_access_key_id.empty())
      cmd.settings.s3_access_key_id = env("AWS_ACCESS_KEY_ID").value_or("");
    cmd.settings.s3_secret_access_key =
        env("PELORIN_S3_SECRET_ACCESS_KEY").value_or(env("AWS_SECRET_ACCESS_KEY").value_or(""));
    if (cmd.settings.s3_access_key_id.empty() || cmd.settings.s3_secret_access_key.empty())
      throw std::invalid_argument(
          "--blob-store s3://… needs an access key: --s3-access-key-id (PELORIN_S3_ACCESS_KEY_ID)"
          " and the secret in PELORIN_S3_SECRET_ACCESS_KEY");
  }
  if (cmd.settings.threads == 0) {
    cmd.settings.threads = std::max(4u, 2 * std::thread::hardware_concurrency());
  }
  if (cmd.kind == Command::Kind::users_add && (cmd.email.empty() || cmd.role.empty())) {
    throw std::invalid_argument("users add needs --email and --role");
  }
  if (cmd.kind == Command::Kind::api_keys_add && cmd.role.empty()) {
    throw std::invalid_argument("api-keys add needs --role");
  }
  if (cmd.kind == Command::Kind::migrate) {
    if (cmd.migrate_from.empty()) cmd.migrate_from = cmd.settings.database_url;
    if (cmd.migrate_from.rfind("sqlite:", 0) != 0)
      throw std::invalid_argument("migrate copies from sqlite:PATH (--from), got \"" +
                                  cmd.migrate_from + "\"");
    if (cmd.migrate_to.rfind("postgresql://", 0) != 0 &&
        cmd.migrate_to.rfind("postgres://", 0) != 0)
      throw std::invalid_argument("migrate needs --to postgresql://…");
  }
  if (cmd.kind == Command::Kind::api_keys_revoke && cmd.key_id.empty()) {
    throw std::invalid_argument("api-keys revoke needs --id (see api-keys list)");
  }
  return cmd;
}

std::string help_text() {
  return R"(pelorin-server: the Pelorin backend service

Usage:
  pelorin-server serve [options]
  pelorin-server users add --email E --role R [--first-name F] [--last-name L] [storage options]
      (reads the new user's password from standard input)
  pelorin-server api-keys add --role R [--label L] [storage options]
      (prints the new key once; only its hash is stored)
  pelorin-server api-keys list [storage options]
      (id, role, label and creation time of every key)
  pelorin-server api-keys revoke --id ID [storage options]
  pelorin-server migrate --to postgresql://… [--from sqlite:PATH] [storage options]
      (copies every record and stored file of a SQLite data folder into an
      empty PostgreSQL database; safe to run again after an interruption)

Roles: admin, worship_team, creator, member, vip

Storage options:
  --data DIR              data folder: SQLite database, blob folder, upload chunks
                          (PELORIN_DATA; default ~/.local/share/pelorin)
  --database URL          sqlite:PATH or postgresql://USER@HOST/DB (PELORIN_DATABASE;
                          default sqlite:DIR/pelorin.db)
  --blob-store KIND       where stored files are kept: folder (the data folder's
                          blobs/, one instance), database (PostgreSQL rows, shared
                          by every instance) or s3://BUCKET/PREFIX (S3-compatible
                          object storage, shared by every instance naming it)
                          (PELORIN_BLOB_STORE; default folder on SQLite, database
                          on PostgreSQL)
  --s3-endpoint URL       the S3-compatible service, e.g. https://minio.example:9000,
                          addressed as URL/BUCKET/KEY (PELORIN_S3_ENDPOINT; default
                          the provider's regional host, as BUCKET.s3.REGION.amazonaws.com)
  --s3-region REGION      region the requests are signed for (PELORIN_S3_REGION, else
                          AWS_REGION; default us-east-1)
  --s3-access-key-id ID   access key id (PELORIN_S3_ACCESS_KEY_ID, else AWS_ACCESS_KEY_ID);
                          the secret key comes only from PELORIN_S3_SECRET_ACCESS_KEY
                          (else AWS_SECRET_ACCESS_KEY), never from the command line

Service options (each also as the PELORIN_ variable in brackets):
  --listen HOST:PORT      address to listen on (PELORIN_LISTEN; default 127.0.0.1:8787)
  --public-origin URL     origin serving the interface, for links in mails and CORS;
                          repeatable (PELORIN_PUBLIC_ORIGIN, comma-separated)
  --host-origin URL       the desktop host's local origin, allowed by CORS
                          (PELORIN_HOST_ORIGIN; default pelorin://localhost)
  --ui DIR                serve the built interface from DIR at /, with the entry page
                          for unknown paths outside /v1/ (PELORIN_UI)
  --assets DIR            the template deck, birthday and theme slides (template.pptx,
                          birthday/01.pptx…12.pptx, themes/KEY.pptx) (PELORIN_ASSETS;
                          default: the assets folder beside the binary's folder)
  --sword-library DIR     Bible modules installed by the operator, in SWORD's layout
                          (mods.d/, modules/), besides the system's (PELORIN_SWORD_LIBRARY;
                          default DIR/sword of the data folder)
  --scripture-en-module M English Bible module, by name or abbreviation
                          (PELORIN_SCRIPTURE_EN_MODULE; default engWEB2015eb, the World
                          English Bible; KJV for the King James Version)
  --scripture-zh-module M Chinese Bible module (PELORIN_SCRIPTURE_ZH_MODULE; default none:
                          scripture slides then get no Chinese pages)
  --smtp-url URL          send mail through this SMTP server, e.g. smtps://mail.example:465
                          (PELORIN_SMTP_URL); the password comes only from PELORIN_SMTP_PASSWORD
  --smtp-user NAME        SMTP user name (PELORIN_SMTP_USER)
  --smtp-ca-file FILE     PEM certificates to trust for the SMTP server instead of the
                          system's, e.g. a private CA (PELORIN_SMTP_CA_FILE)
  --mail-from ADDRESS     sender address of mails (PELORIN_MAIL_FROM)
  --mail-dir DIR          without SMTP, write each mail as an .eml file into DIR
                          (PELORIN_MAIL_DIR); with neither, mail requests answer
                          email_not_configured
  --time-zone ZONE        the church's time zone, e.g. Asia/Taipei (PELORIN_TIME_ZONE)
  --drive-key-file FILE   the shared drive's service-account key (JSON with client_email,
                          private_key, token_uri) for the rotation spreadsheet
                          (PELORIN_DRIVE_KEY_FILE); without it drive requests answer
                          drive_not_configured
  --drive-api-base URL    where the drive is reached (PELORIN_DRIVE_API_BASE; default the
                          real service; tests point it at a fake on loopback)
  --youtube-api-key KEY   the server's key for the video service's data interface
                          (PELORIN_YOUTUBE_API_KEY, preferred: a command line is visible to
                          every user); without it searches and link look-ups answer
                          youtube_not_configured
  --youtube-oauth-client-id ID
                          client id for users' video-service sign-in
                          (PELORIN_YOUTUBE_OAUTH_CLIENT_ID); the secret comes only from
                          PELORIN_YOUTUBE_OAUTH_CLIENT_SECRET; without both, sign-in
                          answers youtube_oauth_not_configured
  --youtube-oauth-redirect-uri URL
                          where the sign-in returns (PELORIN_YOUTUBE_OAUTH_REDIRECT_URI;
                          default <first public origin>/v1/youtube/oauth/callback)
  --youtube-data-api-base URL, --youtube-image-base URL, --youtube-oauth-authorize-url URL,
  --youtube-oauth-token-url URL, --youtube-watch-base URL
                          where the video service is reached (PELORIN_YOUTUBE_DATA_API_BASE,
                          …_IMAGE_BASE, …_OAUTH_AUTHORIZE_URL, …_OAUTH_TOKEN_URL,
                          …_WATCH_BASE); the defaults are the real service, tests point
                          them at a fake on loopback
  --youtube-player-script URL
                          the embedded player's script loaded by /v1/youtube/player
                          (PELORIN_YOUTUBE_PLAYER_SCRIPT)
  --youtube-daily-quota N units of the data interface all instances may spend per UTC day
                          (PELORIN_YOUTUBE_DAILY_QUOTA; default 10000; a search costs 100)
  --youtube-timeout MS    longest wait for one answer of the video service
                          (PELORIN_YOUTUBE_TIMEOUT; default 8000)
  --ytdlp PATH            the video downloader for audio and captions (PELORIN_YTDLP;
                          default yt-dlp on PATH; missing: ytdlp_not_installed)
  --ffmpeg PATH           ffmpeg for MP3 extraction (PELORIN_FFMPEG; default ffmpeg on PATH)
  --audio-extract-timeout S
                          longest run of one audio extraction in seconds, then the
                          downloader and its children are killed and the extraction
                          fails (PELORIN_AUDIO_EXTRACT_TIMEOUT; default 600)
  --access-token-ttl S    lifetime of access tokens in seconds (PELORIN_ACCESS_TOKEN_TTL;
                          default 3600)
  --rate-limit-address N  sign-in, registration and reset requests per minute and client
                          address (PELORIN_RATE_LIMIT_ADDRESS; default 10; 0 = off)
  --rate-limit-email N    the same per e-mail address (PELORIN_RATE_LIMIT_EMAIL; default 5)
  --threads N             worker threads (PELORIN_THREADS; default twice the cores, min 4)
  --workers N             threads for requests that may block: database, password
                          hashing, mail (PELORIN_WORKERS; default 16)
  --queue N               requests waiting for a worker before 503 service_busy
                          (PELORIN_QUEUE; default 256)
  --max-connections N     parallel connections (PELORIN_MAX_CONNECTIONS; default
                          sized from the open-file limit, which is raised at start)
  --trusted-proxy ADDR    a reverse proxy whose X-Forwarded-For is believed;
                          repeatable (PELORIN_TRUSTED_PROXY, comma-separated)
  --durability full|normal  SQLite: full syncs each commit before answering;
                          normal may lose the last commits on power loss
                          (PELORIN_DURABILITY; default full)
  --no-request-log        do not log one line per request (PELORIN_NO_REQUEST_LOG)
  --help                  this text

GET /v1/health answers {"ok":true} once the database is ready.
)";
}

}  // namespace pelorin::server
