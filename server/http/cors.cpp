#include "http/cors.h"

namespace pelorin::server::http {
namespace {

std::string normalise(std::string origin) {
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace

Cors::Cors(const std::vector<std::string>& origins) {
  for (const auto& o : origins) origins_.insert(normalise(o));
}

bool Cors::allowed(const std::string& origin) const {
  return origins_.count(origin) > 0;
}

Headers Cors::for_request(const std::optional<std::string>& origin) const {
  if (!origin || !allowed(*origin)) return {};
  return {{"Access-Control-Allow-Origin", *origin},
          {"Vary", "Origin"},
          {"Access-Control-Expose-Headers", "Content-Disposition"}};
}

Response Cors::preflight(const std::optional<std::string>& origin) const {
  Response r;
  r.status = 204;
  r.content_type.clear();
  r.headers = for_request(origin);
  if (!r.headers.empty()) {
    r.headers.emplace_back("Access-Control-Allow-Methods",
                           "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
    r.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, X-Client, Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "600");
  }
  return r;
}

}  // namespace pelorin::server::http
