#include "core/log.hpp"

#include <cstdio>

namespace pelorin::host {

void log_error(std::string_view where, std::string_view what) noexcept {
  // One write per line, so lines from worker threads do not interleave.
  std::string line;
  try {
    line.append("pelorin: ").append(where).append(": ").append(what).append("\n");
  } catch (...) {
    return;  // no memory left even for the message
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pelorin::host
