#include "http/server.h"

#include <chrono>
#include <iostream>

#include "core/time.h"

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

Dispatcher::Dispatcher(const Settings& settings, const RouteTable& routes, Authenticator& auth)
    : routes_(routes),
      auth_(auth),
      cors_(settings.cors_origins()),
      request_log_(settings.request_log) {
  if (!settings.ui_dir.empty()) ui_.emplace(settings.ui_dir);
}

Response Dispatcher::route(Request& req, std::optional<Method> method,
                           const std::optional<std::string>& origin) {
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
    if (auto r = ui_->serve(req.path)) return std::move(*r);
  }
  return Response::error(Err::not_found);
}

restinio::request_handling_status_t Dispatcher::handle(const restinio::request_handle_t& raw) {
  const auto started = std::chrono::steady_clock::now();
  const auto& h = raw->header();
  const std::string method_text = h.method().c_str();
  Request req;
  req.path = std::string(h.path());
  req.query = parse_query(h.query());
  h.for_each_field([&](const restinio::http_header_field_t& f) {
    req.headers.emplace_back(lower(f.name()), f.value());
  });
  req.body = raw->body();
  req.client_address = raw->remote_endpoint().address().to_string();
  req.raw = raw;
  const auto method = parse_method(method_text);
  if (method) req.method = *method;
  const auto origin = req.header("origin");
  req.response_headers = cors_.for_request(origin);

  Response res = route(req, method, origin);
  if (res.taken) {
    if (request_log_) log(req, method_text, 200, 0);
    return restinio::request_accepted();
  }

  auto out = raw->create_response(restinio::http_status_line_t{
      restinio::http_status_code_t{static_cast<std::uint16_t>(res.status)},
      reason_for(res.status)});
  if (!res.content_type.empty())
    out.append_header(restinio::http_field::content_type, res.content_type);
  if (res.content_type == "application/json")
    out.append_header(restinio::http_field::cache_control, "no-store");
  for (const auto& [k, v] : req.response_headers) out.append_header(k, v);
  for (const auto& [k, v] : res.headers) out.append_header(k, v);
  if (res.file) {
    try {
      out.set_body(restinio::sendfile(res.file->string()));
    } catch (const std::exception& e) {
      std::cerr << "cannot send " << res.file->string() << ": " << e.what() << '\n';
      return raw->create_response(restinio::status_internal_server_error())
          .append_header(restinio::http_field::content_type, "application/json")
          .set_body(R"({"error":"api_unavailable"})")
          .done();
    }
  } else if (method != Method::head) {
    out.set_body(std::move(res.body));
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (request_log_) log(req, method_text, res.status, ms);
  return out.done();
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

RunningServer start_server(const Settings& settings, asio::io_context& io,
                           std::shared_ptr<Dispatcher> d, std::size_t max_body) {
  auto server_settings =
      restinio::server_settings_t<restinio::default_traits_t>{}
          .address(settings.listen_host)
          .port(settings.listen_port)
          .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(max_body))
          .read_next_http_message_timelimit(std::chrono::seconds(75))
          .write_http_response_timelimit(std::chrono::seconds(300))
          .handle_request_timeout(std::chrono::seconds(120))
          .request_handler([d](const restinio::request_handle_t& req) { return d->handle(req); });
  return restinio::run_async<restinio::default_traits_t>(
      restinio::external_io_context(io), std::move(server_settings), settings.threads);
}

}  // namespace pelorin::server::http
