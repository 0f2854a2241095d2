#include "accounts/rate_limiter.h"

namespace pelorin::server::accounts {

RateLimiter::RateLimiter(Clock clock, std::int64_t window_ms)
    : clock_(std::move(clock)), window_ms_(window_ms) {}

bool RateLimiter::allow(const std::string& key, int limit) {
  if (limit <= 0) return true;
  const std::int64_t now = clock_();
  std::lock_guard lock(mutex_);
  Window& w = windows_[key];
  if (now - w.start_ms >= window_ms_ || now < w.start_ms) w = {now, 0};
  if (w.count >= limit) return false;
  ++w.count;
  return true;
}

void RateLimiter::forget_old() {
  const std::int64_t now = clock_();
  std::lock_guard lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end();) {
    it = now - it->second.start_ms >= window_ms_ ? windows_.erase(it) : std::next(it);
  }
}

}  // namespace pelorin::server::accounts
