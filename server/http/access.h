#pragma once
// The chain every /v1/ request runs through before its handler: body limit,
// credentials, permission. 401 only for missing or unusable credentials; a
// refused permission is 403 with the permission's code.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/roles.h"
#include "http/router.h"

namespace pelorin::server::http {

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // nullopt when the token is unknown, expired or revoked.
  virtual std::optional<Caller> from_access_token(std::string_view token) = 0;
  virtual std::optional<Caller> from_api_key(std::string_view key) = 0;
};

// The bearer value of an Authorization header, or empty.
std::string_view bearer_token(std::string_view authorization);

// What can be refused from the request line and headers alone, before a body
// is read or memory is set aside for it: a body for an unknown path (404) or
// for a method the path lacks (405), missing credentials (401), a declared
// length over the route's limit (413). `content_length` is empty for a
// chunked body. nullopt: read the body and run the chain as usual.
std::optional<Err> refuse_before_body(const RouteTable& routes, std::optional<Method> method,
                                      std::string_view path, bool has_bearer, bool has_query_token,
                                      std::optional<std::uint64_t> content_length);

// Runs the chain and the route's handler. Exceptions from the handler are
// internal faults: logged once here and answered as a JSON 500.
Response run_route(const Route& route, Request& req, Authenticator& auth);

}  // namespace pelorin::server::http
