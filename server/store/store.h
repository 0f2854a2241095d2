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

// How long a request waits for a free pooled session before it fails.
constexpr int kSessionWaitMs = 10'000;

struct StoreOptions {
  std::size_t pool_size = 8;
  // SQLite: sync every commit to disk (survives power loss) or only to the
  // operating system (survives a killed process).
  bool full_sync = true;
};

class Store {
 public:
  // "sqlite:PATH" or "postgresql://…". Throws soci::soci_error when unreachable.
  Store(const std::string& url, StoreOptions options);
  Store(const std::string& url, std::size_t pool_size) : Store(url, StoreOptions{pool_size}) {}
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Dialect dialect() const { return dialect_; }

  // Register before migrate(); versions of a domain must grow by one.
  void add_migration(Migration m);
  // Applies every registered migration not yet recorded, each in its own
  // transaction, in registration order. Safe with several instances starting.
  void migrate();

  // Runs `f(session)` on a pooled session, outside a transaction. A session
  // whose connection broke (a database restart) is reconnected and `f` run
  // once more.
  template <class F>
  auto read(F&& f) {
    for (int attempt = 0;; ++attempt) {
      Lease lease(*this);
      try {
        return f(lease.session());
      } catch (const soci::soci_error& e) {
        if (!reconnect_if_broken(lease.session(), e) || attempt > 0) throw;
      }
    }
  }

  // Runs `f(session)` inside a write transaction, committed when `f` returns and
  // rolled back when it throws. On SQLite the transaction takes the write lock
  // at once (BEGIN IMMEDIATE), so concurrent writers wait instead of failing.
  // A transaction that failed on a broken connection is run once more on a
  // new one, unless it failed while committing: then whether it took effect is
  // unknown, and the failure goes to the caller.
  template <class F>
  auto write(F&& f) {
    for (int attempt = 0;; ++attempt) {
      Lease lease(*this);
      soci::session& sql = lease.session();
      bool committing = false;
      try {
        begin(sql);
        if constexpr (std::is_void_v<decltype(f(sql))>) {
          f(sql);
          committing = true;
          sql.commit();
          return;
        } else {
          auto result = f(sql);
          committing = true;
          sql.commit();
          return result;
        }
      } catch (const soci::soci_error& e) {
        const bool broken = reconnect_if_broken(sql, e);
        if (!broken) rollback_quietly(sql);
        if (!broken || committing || attempt > 0) throw;
      } catch (...) {
        rollback_quietly(sql);
        throw;
      }
    }
  }

  // Serialises writers on `name` until the transaction ends (PostgreSQL
  // advisory lock; SQLite's write lock already serialises everything).
  void lock(soci::session& sql, std::string_view name);

  // True when `e` is a violated UNIQUE or PRIMARY KEY constraint.
  bool is_unique_violation(const std::exception& e) const;

  // Whether the database answers a query now, on a session of its own (so a
  // full pool or a held write lock does not delay the answer); reconnects it
  // when the database is back.
  bool reachable();

  // The connection string the store was opened with (PostgreSQL listeners
  // open their own connection with it).
  const std::string& url() const { return url_; }

 private:
  // A pooled session for the length of one call; waits kSessionWaitMs at most.
  class Lease {
   public:
    explicit Lease(Store& store);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    soci::session& session() { return store_.pool_->at(position_); }

   private:
    Store& store_;
    std::size_t position_ = 0;
  };

  void open(soci::session& s);
  void begin(soci::session& sql);
  static void rollback_quietly(soci::session& sql);
  // After a failure on `sql`: true when its connection is gone, in which case
  // it is reconnected (or left to reconnect on its next failure).
  bool reconnect_if_broken(soci::session& sql, const soci::soci_error& e);

  Dialect dialect_;
  std::string url_;
  StoreOptions options_;
  std::unique_ptr<soci::connection_pool> pool_;
  std::vector<Migration> migrations_;
  std::mutex probe_mutex_;
  soci::session probe_;
};

}  // namespace pelorin::server::store
