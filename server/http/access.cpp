#include "http/access.h"

#include <exception>
#include <iostream>

namespace pelorin::server::http {

std::string_view bearer_token(std::string_view authorization) {
  constexpr std::string_view kPrefix = "Bearer ";
  if (authorization.size() <= kPrefix.size()) return {};
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(authorization[i])) !=
        std::tolower(static_cast<unsigned char>(kPrefix[i]))) {
      return {};
    }
  }
  auto token = authorization.substr(kPrefix.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  return token;
}

namespace {

std::optional<Caller> identify(const Route& route, const Request& req, Authenticator& auth) {
  if (route.credentials == Credentials::query_access_token) {
    const auto token = req.query_param("access_token");
    if (!token || token->empty()) return std::nullopt;
    return auth.from_access_token(*token);
  }
  const auto header = req.header("authorization");
  if (!header) return std::nullopt;
  const std::string_view token = bearer_token(*header);
  if (token.empty()) return std::nullopt;
  if (auto c = auth.from_access_token(token)) return c;
  return auth.from_api_key(token);
}

}  // namespace

Response run_route(const Route& route, Request& req, Authenticator& auth) {
  if (req.body.size() > route.body_limit) return Response::error(Err::payload_too_large);
  // A fault while checking the caller is the service's; one in the handler, the route's.
  Err on_fault = Err::api_unavailable;
  try {
    if (route.permission != Permission::anyone) {
      req.caller = identify(route, req, auth);
      if (!req.caller) return Response::error(Err::unauthorized);
      if (!allows(route.permission, req.caller->role)) {
        return Response::error(refusal(route.permission));
      }
    }
    on_fault = route.fault;
    return route.handler(req);
  } catch (const std::exception& e) {
    std::cerr << "internal error on " << route.pattern << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << "internal error on " << route.pattern << '\n';
  }
  return Response::error(on_fault);
}

}  // namespace pelorin::server::http
