#pragma once
// Fixed one-minute windows per key ("address:1.2.3.4", "email:a@b.c"). In
// memory: a restart forgets the counts, which only ever lets more through.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/time.h"

namespace pelorin::server::accounts {

class RateLimiter {
 public:
  explicit RateLimiter(Clock clock, std::int64_t window_ms = 60'000);
  // Counts one attempt; false when `key` already had `limit` in this window.
  // A limit of 0 turns the check off.
  bool allow(const std::string& key, int limit);
  // Drops the counters of windows that have ended.
  void forget_old();

 private:
  struct Window {
    std::int64_t start_ms;
    int count;
  };
  Clock clock_;
  std::int64_t window_ms_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace pelorin::server::accounts
