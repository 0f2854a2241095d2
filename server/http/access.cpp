#include "http/access.h"

#include <exception>
#include <iostream>

#include "store/sql.h"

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

// What a fault says, without a database error's context: that repeats the
// statement with its bound values (token and password hashes).
std::string describe(const std::exception& e) {
  if (const auto* db = dynamic_cast<const soci::soci_error*>(&e)) return db->get_error_message();
  return e.what();
}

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

std::optional<Err> refuse_before_body(const RouteTable& routes, std::optional<Method> method,
                                      std::string_view path, bool has_bearer, bool has_query_token,
                                      std::optional<std::uint64_t> content_length) {
  if (content_length && *content_length == 0) return std::nullopt;
  if (!method) return Err::method_not_allowed;
  if (*method == Method::options) return std::nullopt;
  if (path.rfind("/v1/", 0) != 0) return Err::not_found;  // files take no bodies
  const Match m = routes.match(*method == Method::head ? Method::get : *method, path);
  if (m.route == nullptr) return m.path_known ? Err::method_not_allowed : Err::not_found;
  const Route& r = *m.route;
  if (r.permission != Permission::anyone &&
      !(r.credentials == Credentials::query_access_token ? has_query_token : has_bearer)) {
    return Err::unauthorized;
  }
  if (content_length && *content_length > r.body_limit) return Err::payload_too_large;
  return std::nullopt;
}

Response run_route(const Route& route, Request& req, Authenticator& auth) {
  if (req.body.size() > route.body_limit) return Response::error(Err::payload_too_large);
  // Deep nesting is refused for every JSON body before a handler parses it:
  // copying and serialising a JSON value recurse once per level.
  if (req.content_type().find("json") != std::string::npos &&
      json_depth(req.body) > kMaxJsonDepth) {
    return Response::error(Err::invalid_json);
  }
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
    std::cerr << "internal error on " << route.pattern << ": " << describe(e) << '\n';
  } catch (...) {
    std::cerr << "internal error on " << route.pattern << '\n';
  }
  return Response::error(on_fault);
}

}  // namespace pelorin::server::http
