#include "http/server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "core/time.h"
#include "http/spool.h"

// RESTinio arms the next accept only after a successful one, so a single
// failure (EMFILE when descriptors run out) would stop the service accepting
// for good. This acceptor re-arms after a short pause on every error except
// its own closing.
template <>
void restinio::impl::acceptor_t<pelorin::server::http::ServerTraits>::call_accept_now(
    std::size_t index) noexcept {
  m_acceptor.async_accept(
      this->socket(index).lowest_layer(),
      asio_ns::bind_executor(get_executor(), [index, ctx = this->shared_from_this()](
                                                 const std::error_code& ec) noexcept {
        if (!ec) {
          ctx->accept_current_connection(index, ec);
          return;
        }
        if (ec == asio_ns::error::operation_aborted || !ctx->m_acceptor.is_open()) return;
        // One line a second at most while the condition lasts.
        static std::atomic<long long> last_logged{0};
        const long long now = pelorin::server::system_now_ms();
        if (now - last_logged.exchange(now) >= 1000)
          std::cerr << "accept failed: " << ec.message() << "; retrying\n";
        auto timer = std::make_shared<asio_ns::steady_timer>(ctx->get_executor(),
                                                             std::chrono::milliseconds(50));
        timer->async_wait([timer, index, ctx](const std::error_code& e) noexcept {
          if (!e && ctx->m_acceptor.is_open()) ctx->call_accept_now(index);
        });
      }));
}

namespace pelorin::server::http {
namespace {
// Set by the parser on a request refused on its headers; the value is the
// refusal's Err as a number. A client sending it refuses only itself.
constexpr const char* kEarlyRefusal = "x-pelorin-early-refusal";
// Set by the parser on a request whose body went to a spool file; the value
// names that file (spool.h). A value a client sends names nothing.
constexpr const char* kSpoolToken = "x-pelorin-spool";
std::atomic<const RouteTable*> g_early_routes{nullptr};

}  // namespace
}  // namespace pelorin::server::http

namespace {

int headers_complete(http_parser* parser) {
  using namespace pelorin::server;
  auto* ctx = reinterpret_cast<restinio::impl::http_parser_ctx_t*>(parser->data);
  const auto* routes = http::g_early_routes.load();
  const bool chunked = (parser->flags & F_CHUNKED) != 0;
  const bool has_body =
      chunked || (parser->content_length != ULLONG_MAX && parser->content_length > 0);
  http::spool::forget(parser->data);  // whatever this connection spooled before
  if (routes != nullptr && has_body) {
    try {
      const auto& h = ctx->m_header;
      const auto method =
          http::parse_method(http_method_str(static_cast<http_method>(parser->method)));
      const auto auth = h.opt_value_of(restinio::http_field::authorization);
      const bool bearer = auth && !http::bearer_token(*auth).empty();
      bool query_token = false;
      for (const auto& [k, v] : http::parse_query(h.query()))
        query_token = query_token || (k == "access_token" && !v.empty());
      const auto refused = http::refuse_before_body(
          *routes, method, h.path(), bearer, query_token,
          chunked ? std::nullopt : std::optional<std::uint64_t>(parser->content_length));
      if (refused) {
        ctx->m_header.set_field(http::kEarlyRefusal, std::to_string(static_cast<int>(*refused)));
        return 1;  // no body: the request completes here and is answered
      }
      const auto route = routes->match(*method, h.path()).route;
      if (route != nullptr && route->spool_body) {
        const auto token = http::spool::begin(parser->data, route->body_limit);
        if (!token) {
          ctx->m_header.set_field(http::kEarlyRefusal,
                                  std::to_string(static_cast<int>(Err::service_busy)));
          return 1;
        }
        ctx->m_header.set_field(http::kSpoolToken, *token);
      }
    } catch (const std::exception&) {
      return -1;
    }
  }
  return restinio::impl::restinio_headers_complete_cb(parser);
}

// Bodies of spooling routes go to their file; all others to RESTinio.
int body_part(http_parser* parser, const char* at, size_t length) {
  bool ok = true;
  if (pelorin::server::http::spool::write(parser->data, at, length, ok)) return ok ? 0 : -1;
  return restinio::impl::restinio_body_cb(parser, at, length);
}

}  // namespace

template <>
http_parser_settings
restinio::impl::create_parser_settings<pelorin::server::http::ServerMethods>() noexcept {
  auto settings = create_parser_settings<restinio::default_http_methods_t>();
  settings.on_headers_complete = headers_complete;
  settings.on_body = body_part;
  return settings;
}

namespace pelorin::server::http {
namespace {

std::string lower(std::string_view s) {
  return to_lower_ascii(s);
}

std::string reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

std::string client_address(const std::string& peer, const std::optional<std::string>& forwarded,
                           const std::vector<std::string>& trusted_proxies) {
  const auto trusted = [&](const std::string& a) {
    return std::find(trusted_proxies.begin(), trusted_proxies.end(), a) != trusted_proxies.end();
  };
  if (!forwarded || !trusted(peer)) return peer;
  // Each proxy appends the address it heard from; read from the right and
  // stop at the first one no trusted proxy vouches for.
  std::string client = peer;
  std::string_view rest = *forwarded;
  while (!rest.empty()) {
    const auto comma = rest.rfind(',');
    const std::string item = trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(0, comma);
    asio::error_code ec;
    const auto address = asio::ip::make_address(item, ec);
    if (ec) break;
    client = address.to_string();
    if (!trusted(client)) break;
  }
  return client;
}

Dispatcher::Dispatcher(const Settings& settings, const RouteTable& routes, Authenticator& auth)
    : routes_(routes),
      auth_(auth),
      cors_(settings.cors_origins()),
      request_log_(settings.request_log),
      trusted_proxies_(settings.trusted_proxies),
      workers_(settings.workers, settings.queue) {
  if (!settings.ui_dir.empty()) ui_.emplace(settings.ui_dir);
}

Response Dispatcher::route(Request& req, std::optional<Method> method,
                           const std::optional<std::string>& origin, const Route* matched) {
  if (matched != nullptr) return run_route(*matched, req, auth_);
  const bool api = req.path.rfind("/v1/", 0) == 0 || req.path == "/v1";
  if (method == Method::options) return cors_.preflight(origin);
  if (!method) return Response::error(Err::method_not_allowed);
  if (api) {
    const Method lookup = *method == Method::head ? Method::get : *method;
    Match m = routes_.match(lookup, req.path);
    if (m.route == nullptr)
      return Response::error(m.path_known ? Err::method_not_allowed : Err::not_found);
    req.params = std::move(m.params);
    return run_route(*m.route, req, auth_);
  }
  if (ui_ && (*method == Method::get || *method == Method::head)) {
    if (auto r = ui_->serve(req)) return std::move(*r);
  }
  return Response::error(Err::not_found);
}

restinio::request_handling_status_t Dispatcher::handle(const restinio::request_handle_t& raw) {
  const auto started = std::chrono::steady_clock::now();
  const auto& h = raw->header();
  auto req = std::make_shared<Request>();
  req->path = std::string(h.path());
  req->query = parse_query(h.query());
  h.for_each_field([&](const restinio::http_header_field_t& f) {
    req->headers.emplace_back(lower(f.name()), f.value());
  });
  req->body = raw->body();
  if (const auto token = req->header(kSpoolToken)) req->spooled = spool::take(*token);
  req->client_address = client_address(raw->remote_endpoint().address().to_string(),
                                       req->header("x-forwarded-for"), trusted_proxies_);
  req->raw = raw;
  const auto method = parse_method(h.method().c_str());
  if (method) req->method = *method;
  const auto origin = req->header("origin");
  req->response_headers = cors_.for_request(origin);

  if (const auto refused = req->header(kEarlyRefusal)) {
    // Refused on its headers; its body was never read, so the connection
    // cannot carry another request.
    const int e = std::atoi(refused->c_str());
    Response res =
        Response::error(e >= 0 && e <= static_cast<int>(Err::api_unavailable) ? static_cast<Err>(e)
                                                                              : Err::not_found);
    res.close = true;
    respond(*req, method, std::move(res), started);
    return restinio::request_accepted();
  }

  // A route's handler may block, so it runs on a worker; everything else
  // (health, preflight, unknown paths, the interface's files) answers here.
  const Route* matched = nullptr;
  if (method && *method != Method::options && req->path.rfind("/v1/", 0) == 0) {
    Match m = routes_.match(*method == Method::head ? Method::get : *method, req->path);
    if (m.route != nullptr && !m.route->on_io_thread) {
      matched = m.route;
      req->params = std::move(m.params);
    }
  }
  if (matched == nullptr) {
    respond(*req, method, route(*req, method, origin, nullptr), started);
    return restinio::request_accepted();
  }
  const bool queued = workers_.try_post([this, req, method, origin, matched, started] {
    respond(*req, method, route(*req, method, origin, matched), started);
  });
  if (!queued) respond(*req, method, Response::error(Err::service_busy), started);
  return restinio::request_accepted();
}

void Dispatcher::respond(const Request& req, std::optional<Method> method, Response res,
                         std::chrono::steady_clock::time_point started) {
  const std::string method_text = req.raw->header().method().c_str();
  if (res.taken) {
    if (request_log_) log(req, method_text, 200, 0);
    return;
  }
  const restinio::http_status_line_t status{
      restinio::http_status_code_t{static_cast<std::uint16_t>(res.status)}, reason_for(res.status)};
  const auto add_headers = [&](auto& out) {
    if (res.close) out.connection_close();
    if (!res.content_type.empty())
      out.append_header(restinio::http_field::content_type, res.content_type);
    if (res.content_type == "application/json")
      out.append_header(restinio::http_field::cache_control, "no-store");
    for (const auto& [k, v] : req.response_headers) out.append_header(k, v);
    for (const auto& [k, v] : res.headers) out.append_header(k, v);
  };
  std::uintmax_t file_size = 0;
  if (res.file) {
    std::error_code ec;
    file_size = std::filesystem::file_size(*res.file, ec);
    if (ec) {
      std::cerr << "cannot send " << res.file->string() << ": " << ec.message() << '\n';
      res = Response::error(Err::api_unavailable);
    }
  }
  if (method == Method::head || res.status == 304) {
    // Headers only, with the length a GET would send: a body here would be
    // read as the start of the next answer on a kept-alive connection (a 304
    // has none either, and may state the length its 200 would have).
    auto out = req.raw->create_response<restinio::user_controlled_output_t>(status);
    add_headers(out);
    out.set_content_length(res.file ? file_size : res.body.size());
    out.done();
  } else {
    auto out = req.raw->create_response(status);
    add_headers(out);
    if (res.file) {
      try {
        out.set_body(restinio::sendfile(res.file->string()));
      } catch (const std::exception& e) {
        std::cerr << "cannot send " << res.file->string() << ": " << e.what() << '\n';
        req.raw->create_response(restinio::status_internal_server_error())
            .append_header(restinio::http_field::content_type, "application/json")
            .set_body(R"({"error":"api_unavailable"})")
            .done();
        return;
      }
    } else {
      out.set_body(std::move(res.body));
    }
    out.done();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (request_log_) log(req, method_text, res.status, ms);
}

void Dispatcher::log(const Request& req, std::string_view method, int status, double ms) const {
  // Path only: queries may carry access tokens, and headers carry credentials.
  std::string line;
  line.reserve(96);
  line.append(iso_ms(system_now_ms())).append(" ").append(req.client_address).append(" ");
  line.append(method).append(" ").append(req.path).append(" ").append(std::to_string(status));
  line.append(" ")
      .append(std::to_string(static_cast<long long>(ms * 1000) / 1000.0).substr(0, 6))
      .append("ms\n");
  std::cerr << line;
}

std::size_t raise_descriptor_limit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
  if (lim.rlim_cur < lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return lim.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20
                                       : static_cast<std::size_t>(lim.rlim_cur);
}

std::size_t connection_cap(std::size_t descriptor_limit, std::size_t db_sessions) {
  // SQLite holds up to three descriptors a session (database, journal, shared
  // memory); the rest covers files being sent, uploads and the listener.
  const std::size_t reserve = 64 + 4 * db_sessions;
  const std::size_t cap = descriptor_limit > reserve + 16 ? descriptor_limit - reserve : 16;
  return std::min<std::size_t>(cap, 100'000);
}

RunningServer start_server(const Settings& settings, asio::io_context& io,
                           std::shared_ptr<Dispatcher> d, std::size_t max_body) {
  auto server_settings =
      restinio::server_settings_t<ServerTraits>{}
          .address(settings.listen_host)
          .port(settings.listen_port)
          .max_parallel_connections(settings.max_connections)
          .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(max_body))
          // Idle kept-alive connections hold a descriptor and a slot under the
          // cap; clients reconnect cheaply.
          .read_next_http_message_timelimit(std::chrono::seconds(15))
          .write_http_response_timelimit(std::chrono::seconds(300))
          .handle_request_timeout(std::chrono::seconds(120))
          .request_handler([d](const restinio::request_handle_t& req) { return d->handle(req); });
  g_early_routes = &d->routes();
  // A quarter of the connections may be sending files at once.
  spool::configure(settings.data_dir / "spool",
                   std::max<std::size_t>(16, settings.max_connections / 4));
  return restinio::run_async<ServerTraits>(restinio::external_io_context(io),
                                           std::move(server_settings), settings.threads);
}

}  // namespace pelorin::server::http
