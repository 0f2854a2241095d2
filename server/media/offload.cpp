#include "media/offload.h"

#include <iostream>

namespace pelorin::server::media {
namespace {

std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

void send(const restinio::request_handle_t& raw, const http::Headers& cors, http::Response res) {
  auto out = raw->create_response(restinio::http_status_line_t{
      restinio::http_status_code_t{static_cast<std::uint16_t>(res.status)}, reason(res.status)});
  if (!res.content_type.empty())
    out.append_header(restinio::http_field::content_type, res.content_type);
  if (res.content_type == "application/json")
    out.append_header(restinio::http_field::cache_control, "no-store");
  for (const auto& [k, v] : cors) out.append_header(k, v);
  for (const auto& [k, v] : res.headers) out.append_header(k, v);
  if (raw->header().method() != restinio::http_method_head()) out.set_body(std::move(res.body));
  out.done();
}

}  // namespace

Offload::Offload(std::size_t threads) : pool_(threads) {}

Offload::~Offload() {
  stop();
}

http::Response Offload::answer_later(http::Request& req, std::function<http::Response()> work,
                                     Err fault) {
  asio::post(pool_, [raw = req.raw, cors = req.response_headers, work = std::move(work), fault,
                     pattern = req.path] {
    http::Response res;
    try {
      res = work();
    } catch (const std::exception& e) {
      std::cerr << "internal error on " << pattern << ": " << e.what() << '\n';
      res = http::Response::error(fault);
    }
    try {
      send(raw, cors, std::move(res));
    } catch (const std::exception& e) {
      std::cerr << "cannot answer " << pattern << ": " << e.what() << '\n';  // client gone
    }
  });
  return http::Response::taken_over();
}

void Offload::post(std::function<void()> work) {
  asio::post(pool_, [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      std::cerr << "background work failed: " << e.what() << '\n';
    }
  });
}

void Offload::stop() {
  pool_.stop();
  pool_.join();
}

}  // namespace pelorin::server::media
