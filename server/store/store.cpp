#include "store/store.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace pelorin::server::store {

Store::Store(const std::string& url, StoreOptions options)
    : dialect_(url.rfind("sqlite:", 0) == 0 ? Dialect::sqlite : Dialect::postgresql),
      url_(url),
      options_(options),
      pool_(std::make_unique<soci::connection_pool>(options.pool_size)) {
  if (dialect_ == Dialect::sqlite) {
    const std::filesystem::path path = url.substr(7);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  }
  for (std::size_t i = 0; i < options_.pool_size; ++i) open(pool_->at(i));
  open(probe_);
}

void Store::open(soci::session& s) {
  if (dialect_ == Dialect::postgresql) {
    s.open(*soci::factory_postgresql(), url_);
    return;
  }
  const std::string path = url_.substr(7);
  s.open(*soci::factory_sqlite3(), "db=\"" + path + "\" timeout=10");
  // WAL lets readers run beside the writer. FULL syncs the log at every
  // commit, so an acknowledged write survives a power loss; NORMAL survives a
  // killed process only.
  s << "PRAGMA journal_mode=WAL";
  s << (options_.full_sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  s << "PRAGMA foreign_keys=ON";
  // A writer waits this long for the write lock before its request fails.
  s << "PRAGMA busy_timeout=10000";
}

Store::Lease::Lease(Store& store) : store_(store) {
  if (!store_.pool_->try_lease(position_, kSessionWaitMs))
    throw soci::soci_error("no free database session within the wait limit");
}

Store::Lease::~Lease() {
  store_.pool_->give_back(position_);
}

bool Store::reconnect_if_broken(soci::session& sql, const soci::soci_error& e) {
  if (dialect_ != Dialect::postgresql) return false;
  bool broken = e.get_error_category() == soci::soci_error::connection_error;
  if (const auto* p = dynamic_cast<const soci::postgresql_soci_error*>(&e))
    broken = broken || p->sqlstate().rfind("08", 0) == 0 || p->sqlstate() == "57P01";
  broken = broken || !sql.is_connected();
  if (!broken) return false;
  try {
    sql.reconnect();
  } catch (const std::exception&) {
    // Still down: the next failure on this session tries again.
  }
  return true;
}

bool Store::reachable() {
  std::lock_guard lock(probe_mutex_);
  try {
    int one = 0;
    probe_ << "SELECT 1", soci::into(one);
    return one == 1;
  } catch (const std::exception&) {
  }
  if (dialect_ != Dialect::postgresql) return false;
  try {
    probe_.reconnect();
    int one = 0;
    probe_ << "SELECT 1", soci::into(one);
    return one == 1;
  } catch (const std::exception&) {
    return false;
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
