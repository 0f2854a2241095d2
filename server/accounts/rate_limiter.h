#pragma once
// Fixed one-minute windows per key ("address:1.2.3.4", "login:1.2.3.4 a@b.c").
// In memory: a restart forgets the counts, which only ever lets more through.
//
// Keys come from outside (an e-mail as typed), so their size is bounded: a
// long key is counted under its hash. The table is bounded too; when it is
// full of windows still running, a new key is refused rather than stored.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/time.h"

namespace pelorin::server::accounts {

class RateLimiter {
 public:
  static constexpr std::size_t kMaxKeyBytes = 300;

  explicit RateLimiter(Clock clock, std::int64_t window_ms = 60'000,
                       std::size_t max_keys = 100'000);
  // Counts one attempt; false when `key` already had `limit` in this window.
  // A limit of 0 turns the check off.
  bool allow(const std::string& key, int limit);
  // Drops the counters of windows that have ended.
  void forget_old();
  std::size_t size();

 private:
  struct Window {
    std::int64_t start_ms;
    int count;
  };
  void forget_old_locked(std::int64_t now);

  Clock clock_;
  std::int64_t window_ms_;
  std::size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace pelorin::server::accounts
