#pragma once
// RESTinio glue: turns each HTTP request into a Request, runs CORS, routing and
// the access chain, and writes the Response. Everything else lives in the table.
#include <memory>
#include <optional>
#include <restinio/all.hpp>

#include "app/settings.h"
#include "http/access.h"
#include "http/cors.h"
#include "http/router.h"
#include "http/static_files.h"
#include "http/workers.h"

namespace pelorin::server::http {

// The address a request came from: the peer, or, when the peer is a trusted
// proxy, the nearest address in X-Forwarded-For that is not a trusted proxy.
std::string client_address(const std::string& peer, const std::optional<std::string>& forwarded,
                           const std::vector<std::string>& trusted_proxies);

class Dispatcher {
 public:
  Dispatcher(const Settings& settings, const RouteTable& routes, Authenticator& auth);
  restinio::request_handling_status_t handle(const restinio::request_handle_t& raw);

 private:
  Response route(Request& req, std::optional<Method> method,
                 const std::optional<std::string>& origin, const Route* matched);
  void respond(const Request& req, std::optional<Method> method, Response res,
               std::chrono::steady_clock::time_point started);
  void log(const Request& req, std::string_view method, int status, double ms) const;

  const RouteTable& routes_;
  Authenticator& auth_;
  Cors cors_;

 public:
  const RouteTable& routes() const { return routes_; }

 private:
  std::optional<StaticFiles> ui_;
  bool request_log_;
  std::vector<std::string> trusted_proxies_;
  WorkerPool workers_;
};

// Parallel connections are capped (below the descriptor limit), and the
// acceptor keeps accepting after a failed accept (server.cpp).
// Its own type only so that the parser's callbacks can be ours (server.cpp):
// requests are refused on their headers, before the body is read.
struct ServerMethods : restinio::default_http_methods_t {};

struct ServerTraits : restinio::default_traits_t {
  static constexpr bool use_connection_count_limiter = true;
  using http_methods_mapper_t = ServerMethods;
};

// Raises the soft open-file limit to the hard one; returns the limit now in force.
std::size_t raise_descriptor_limit();
// The connection cap for a descriptor limit: what is left after the database
// sessions, files being sent and the service's own descriptors.
std::size_t connection_cap(std::size_t descriptor_limit, std::size_t db_sessions);

// Starts the server on `io` with `threads` threads; the caller stops it.
using RunningServer = restinio::running_server_handle_t<ServerTraits>;
RunningServer start_server(const Settings& settings, asio::io_context& io,
                           std::shared_ptr<Dispatcher> d, std::size_t max_body);

}  // namespace pelorin::server::http

namespace restinio::impl {
template <>
void acceptor_t<pelorin::server::http::ServerTraits>::call_accept_now(std::size_t index) noexcept;
template <>
http_parser_settings create_parser_settings<pelorin::server::http::ServerMethods>() noexcept;
}  // namespace restinio::impl
