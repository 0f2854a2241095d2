#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pelorin::server {

// Milliseconds since the Unix epoch. Services take a Clock so tests can move time.
using Clock = std::function<std::int64_t()>;
std::int64_t system_now_ms();
inline Clock system_clock() {
  return system_now_ms;
}

// "2026-06-14T03:12:45.123Z": the one time format on the wire.
std::string iso_ms(std::int64_t epoch_ms);

}  // namespace pelorin::server
