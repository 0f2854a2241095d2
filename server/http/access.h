#pragma once
// The chain every /v1/ request runs through before its handler: body limit,
// credentials, permission. 401 only for missing or unusable credentials; a
// refused permission is 403 with the permission's code.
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

// Runs the chain and the route's handler. Exceptions from the handler are
// internal faults: logged once here and answered as a JSON 500.
Response run_route(const Route& route, Request& req, Authenticator& auth);

}  // namespace pelorin::server::http
