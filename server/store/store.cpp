#include "store/store.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace pelorin::server::store {

Store::Store(const std::string& url, std::size_t pool_size)
    : dialect_(url.rfind("sqlite:", 0) == 0 ? Dialect::sqlite : Dialect::postgresql),
      url_(url),
      pool_(std::make_unique<soci::connection_pool>(pool_size)) {
  if (dialect_ == Dialect::sqlite) {
    const std::filesystem::path path = url.substr(7);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    for (std::size_t i = 0; i < pool_size; ++i) {
      soci::session& s = pool_->at(i);
      s.open(*soci::factory_sqlite3(), "db=\"" + path.string() + "\" timeout=30");
      // WAL lets readers run beside the writer; NORMAL sync is still durable
      // against a killed process (only a power loss can drop the last commits).
      s << "PRAGMA journal_mode=WAL";
      s << "PRAGMA synchronous=NORMAL";
      s << "PRAGMA foreign_keys=ON";
      s << "PRAGMA busy_timeout=30000";
    }
  } else {
    for (std::size_t i = 0; i < pool_size; ++i) {
      pool_->at(i).open(*soci::factory_postgresql(), url);
    }
  }
}

Store::~Store() = default;

void Store::add_migration(Migration m) {
  int last = 0;
  for (const auto& existing : migrations_) {
    if (existing.domain == m.domain) last = std::max(last, existing.version);
  }
  if (m.version != last + 1) {
    throw std::logic_error("migration " + m.domain + " " + std::to_string(m.version) +
                           " is out of order");
  }
  migrations_.push_back(std::move(m));
}

void Store::begin(soci::session& sql) {
  if (dialect_ == Dialect::sqlite) {
    sql << "BEGIN IMMEDIATE";
  } else {
    sql.begin();
  }
}

void Store::rollback_quietly(soci::session& sql) {
  try {
    sql.rollback();
  } catch (...) {
    // The connection may already have ended the transaction; nothing to undo.
  }
}

void Store::lock(soci::session& sql, std::string_view name) {
  if (dialect_ != Dialect::postgresql) return;
  const long long key = static_cast<long long>(std::hash<std::string_view>{}(name) >> 1);
  sql << "SELECT pg_advisory_xact_lock(:k)", soci::use(key);
}

bool Store::is_unique_violation(const std::exception& e) const {
  if (const auto* s = dynamic_cast<const soci::sqlite3_soci_error*>(&e)) {
    return (s->result() & 0xff) == SQLITE_CONSTRAINT;
  }
  if (const auto* p = dynamic_cast<const soci::postgresql_soci_error*>(&e)) {
    return p->sqlstate() == "23505";
  }
  return false;
}

void Store::migrate() {
  write([&](soci::session& sql) {
    lock(sql, "schema_migrations");
    sql << "CREATE TABLE IF NOT EXISTS schema_migrations ("
           "domain TEXT NOT NULL, version INTEGER NOT NULL, PRIMARY KEY (domain, version))";
  });
  for (const Migration& m : migrations_) {
    write([&](soci::session& sql) {
      lock(sql, "schema_migrations");
      int applied = 0;
      sql << "SELECT COUNT(*) FROM schema_migrations WHERE domain = :d AND version = :v",
          soci::use(m.domain), soci::use(m.version), soci::into(applied);
      if (applied > 0) return;
      const auto& statements = dialect_ == Dialect::postgresql && !m.postgresql_statements.empty()
                                   ? m.postgresql_statements
                                   : m.statements;
      for (const auto& statement : statements) sql << statement;
      sql << "INSERT INTO schema_migrations (domain, version) VALUES (:d, :v)", soci::use(m.domain),
          soci::use(m.version);
    });
  }
}

}  // namespace pelorin::server::store
