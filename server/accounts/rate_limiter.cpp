#include "accounts/rate_limiter.h"

#include "core/crypto.h"

namespace pelorin::server::accounts {

RateLimiter::RateLimiter(Clock clock, std::int64_t window_ms, std::size_t max_keys)
    : clock_(std::move(clock)), window_ms_(window_ms), max_keys_(max_keys) {}

bool RateLimiter::allow(const std::string& key_in, int limit) {
  if (limit <= 0) return true;
  const std::string key = key_in.size() > kMaxKeyBytes ? "sha256:" + sha256_hex(key_in) : key_in;
  const std::int64_t now = clock_();
  std::lock_guard lock(mutex_);
  auto it = windows_.find(key);
  if (it == windows_.end()) {
    if (windows_.size() >= max_keys_) forget_old_locked(now);
    if (windows_.size() >= max_keys_) return false;
    it = windows_.emplace(key, Window{now, 0}).first;
  }
  Window& w = it->second;
  if (now - w.start_ms >= window_ms_ || now < w.start_ms) w = {now, 0};
  if (w.count >= limit) return false;
  ++w.count;
  return true;
}

void RateLimiter::forget_old() {
  const std::int64_t now = clock_();
  std::lock_guard lock(mutex_);
  forget_old_locked(now);
}

void RateLimiter::forget_old_locked(std::int64_t now) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    it = now - it->second.start_ms >= window_ms_ ? windows_.erase(it) : std::next(it);
  }
}

std::size_t RateLimiter::size() {
  std::lock_guard lock(mutex_);
  return windows_.size();
}

}  // namespace pelorin::server::accounts
