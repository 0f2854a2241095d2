#pragma once
// Cross-origin rules: only the configured interface origins and the desktop
// host's local origin may read answers from a browser context.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "http/router.h"

namespace pelorin::server::http {

class Cors {
 public:
  explicit Cors(const std::vector<std::string>& origins);
  bool allowed(const std::string& origin) const;
  // Headers for an ordinary answer to a request from `origin` (none when not allowed).
  Headers for_request(const std::optional<std::string>& origin) const;
  // The answer to a preflight request.
  Response preflight(const std::optional<std::string>& origin) const;

 private:
  std::set<std::string> origins_;
};

}  // namespace pelorin::server::http
