#include "accounts/module.h"

#include "accounts/service.h"
#include "http/access.h"

namespace pelorin::server::accounts {
namespace {

class ServiceAuthenticator final : public http::Authenticator {
 public:
  explicit ServiceAuthenticator(AccountsService& s) : s_(s) {}
  std::optional<Caller> from_access_token(std::string_view token) override {
    return s_.caller_from_access_token(token);
  }
  std::optional<Caller> from_api_key(std::string_view key) override {
    return s_.caller_from_api_key(key);
  }

 private:
  AccountsService& s_;
};

store::Migration schema() {
  return {
      "accounts",
      1,
      {
          "CREATE TABLE users ("
          " id TEXT PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,"
          " password_hash TEXT NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL DEFAULT "
          "'',"
          " role TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '', address_line1 TEXT NOT NULL "
          "DEFAULT '',"
          " address_line2 TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',"
          " state_province TEXT NOT NULL DEFAULT '', postal_code TEXT NOT NULL DEFAULT '',"
          " country TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, created_ms BIGINT NOT NULL,"
          " updated_at TEXT NOT NULL)",
          "CREATE TABLE access_tokens (token_hash TEXT PRIMARY KEY,"
          " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, expires_ms BIGINT NOT "
          "NULL)",
          "CREATE INDEX access_tokens_user ON access_tokens (user_id)",
          "CREATE TABLE refresh_tokens (token_hash TEXT PRIMARY KEY,"
          " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, expires_ms BIGINT NOT "
          "NULL,"
          " replaced_ms BIGINT NOT NULL DEFAULT 0)",
          "CREATE INDEX refresh_tokens_user ON refresh_tokens (user_id)",
          "CREATE TABLE password_resets (token_hash TEXT PRIMARY KEY,"
          " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, expires_ms BIGINT NOT "
          "NULL,"
          " used INTEGER NOT NULL DEFAULT 0)",
          "CREATE TABLE api_keys (key_hash TEXT PRIMARY KEY, label TEXT NOT NULL DEFAULT '',"
          " role TEXT NOT NULL, created_at TEXT NOT NULL)",
      },
      {}};
}

}  // namespace

void add_migrations(store::Store& store) {
  store.add_migration(schema());
  // Refresh tokens rotated from one sign-in form a family, so a rotated token
  // presented again can end them all; a rotated token is redeemed once at most.
  store.add_migration(
      {"accounts",
       2,
       {"ALTER TABLE refresh_tokens ADD COLUMN family TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE refresh_tokens ADD COLUMN grace_used INTEGER NOT NULL DEFAULT 0",
        "CREATE INDEX refresh_tokens_family ON refresh_tokens (family)"},
       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  AccountsConfig config;
  config.access_ttl_ms = m.settings.access_token_ttl_s * 1000;
  config.refresh_ttl_ms = m.settings.refresh_token_ttl_s * 1000;
  config.reset_ttl_ms = m.settings.reset_token_ttl_s * 1000;
  config.rate_limit_address = m.settings.rate_limit_address;
  config.rate_limit_email = m.settings.rate_limit_email;
  config.link_origin = m.settings.link_origin();
  auto service = std::make_shared<AccountsService>(m.store, m.mailer, config, m.clock);
  m.registry.provide(service);
  m.registry.provide<http::Authenticator>(std::make_shared<ServiceAuthenticator>(*service));
  m.every(std::chrono::seconds(300), [s = service.get()] {
    try {
      s->purge();
    } catch (const std::exception&) {
      // A busy or unreachable database: the next round tries again.
    }
  });
  add_routes(m.routes, *service);
}

}  // namespace pelorin::server::accounts
