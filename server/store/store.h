#pragma once
// The database behind every repository: a pool of SOCI sessions on SQLite (WAL)
// or PostgreSQL, versioned migrations per domain, and transaction helpers.
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/sql.h"

namespace pelorin::server::store {

enum class Dialect { sqlite, postgresql };

// One schema step of one domain. `statements` run on both engines unless
// `postgresql_statements` is given, which then replaces them there.
struct Migration {
  std::string domain;
  int version = 0;
  std::vector<std::string> statements;
  std::vector<std::string> postgresql_statements;
};

class Store {
 public:
  // "sqlite:PATH" or "postgresql://…". Throws soci::soci_error when unreachable.
  Store(const std::string& url, std::size_t pool_size);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Dialect dialect() const { return dialect_; }

  // Register before migrate(); versions of a domain must grow by one.
  void add_migration(Migration m);
  // Applies every registered migration not yet recorded, each in its own
  // transaction, in registration order. Safe with several instances starting.
  void migrate();

  // Runs `f(session)` on a pooled session, outside a transaction.
  template <class F>
  auto read(F&& f) {
    soci::session sql(*pool_);
    return f(sql);
  }

  // Runs `f(session)` inside a write transaction, committed when `f` returns and
  // rolled back when it throws. On SQLite the transaction takes the write lock
  // at once (BEGIN IMMEDIATE), so concurrent writers wait instead of failing.
  template <class F>
  auto write(F&& f) {
    soci::session sql(*pool_);
    begin(sql);
    try {
      if constexpr (std::is_void_v<decltype(f(sql))>) {
        f(sql);
        sql.commit();
      } else {
        auto result = f(sql);
        sql.commit();
        return result;
      }
    } catch (...) {
      rollback_quietly(sql);
      throw;
    }
  }

  // Serialises writers on `name` until the transaction ends (PostgreSQL
  // advisory lock; SQLite's write lock already serialises everything).
  void lock(soci::session& sql, std::string_view name);

  // True when `e` is a violated UNIQUE or PRIMARY KEY constraint.
  bool is_unique_violation(const std::exception& e) const;

  // The connection string the store was opened with (PostgreSQL listeners
  // open their own connection with it).
  const std::string& url() const { return url_; }

 private:
  void begin(soci::session& sql);
  static void rollback_quietly(soci::session& sql);

  Dialect dialect_;
  std::string url_;
  std::unique_ptr<soci::connection_pool> pool_;
  std::vector<Migration> migrations_;
};

}  // namespace pelorin::server::store
