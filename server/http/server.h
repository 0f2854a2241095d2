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

namespace pelorin::server::http {

class Dispatcher {
 public:
  Dispatcher(const Settings& settings, const RouteTable& routes, Authenticator& auth);
  restinio::request_handling_status_t handle(const restinio::request_handle_t& raw);

 private:
  Response route(Request& req, std::optional<Method> method,
                 const std::optional<std::string>& origin);
  void log(const Request& req, std::string_view method, int status, double ms) const;

  const RouteTable& routes_;
  Authenticator& auth_;
  Cors cors_;
  std::optional<StaticFiles> ui_;
  bool request_log_;
};

// Starts the server on `io` with `threads` threads; the caller stops it.
using RunningServer = restinio::running_server_handle_t<restinio::default_traits_t>;
RunningServer start_server(const Settings& settings, asio::io_context& io,
                           std::shared_ptr<Dispatcher> d, std::size_t max_body);

}  // namespace pelorin::server::http
