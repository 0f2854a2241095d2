#pragma once
// The route table: every /v1/ endpoint is one Route naming its method, path
// pattern, permission and body limit. Matching knows nothing of sockets, so the
// table is tested directly.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <restinio/all.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/roles.h"
#include "http/spool.h"

namespace pelorin::server::http {

enum class Method { get, head, post, put, patch, del, options };
std::optional<Method> parse_method(std::string_view m);

using Headers = std::vector<std::pair<std::string, std::string>>;

// What a handler sees of one request. `caller` is filled by the chain before the
// handler runs (empty for `Permission::anyone`).
struct Request {
  Method method = Method::get;
  std::string path;                                        // without the query
  std::map<std::string, std::string, std::less<>> params;  // decoded path parameters
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
  Headers headers;                                         // names in lower case
  std::string body;
  // The body of a route that spools to disk (`Route::spool_body`); then `body`
  // is empty.
  std::shared_ptr<SpooledBody> spooled;
  std::string client_address;
  std::optional<Caller> caller;
  // Headers every answer must carry (CORS). Handlers that answer on their own
  // (event streams) copy these onto their response.
  Headers response_headers;
  // The underlying request, for handlers that keep the connection (streams).
  restinio::request_handle_t raw;

  const std::string& param(std::string_view name) const;
  std::optional<std::string> query_param(std::string_view name) const;
  std::optional<std::string> header(std::string_view lower_name) const;
  std::string content_type() const { return header("content-type").value_or(""); }
  std::string_view body_view() const { return spooled ? spooled->view() : std::string_view(body); }
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  Headers headers;
  std::optional<std::filesystem::path> file;  // send this file as the body
  bool taken = false;                         // the handler answered itself
  bool close = false;                         // end the connection after this answer

  static Response json(const Json& value, int status = 200);
  static Response error(Err e);
  static Response ok();  // {"ok":true}
  static Response bytes(std::string body, std::string content_type);
  static Response send_file(std::filesystem::path path, std::string content_type);
  static Response taken_over();
};

// Turns a domain result into an answer: the value through `to_json`, or the error.
template <class T, class F>
Response answer(const Result<T>& r, F&& to_json, int status = 200) {
  if (!r) return Response::error(r.error());
  return Response::json(to_json(r.value()), status);
}

using Handler = std::function<Response(Request&)>;

// Where the credential of a route comes from.
enum class Credentials {
  bearer,             // Authorization: Bearer <access token or API key>
  query_access_token  // ?access_token=… (event streams; access tokens only)
};

constexpr std::size_t kJsonBodyLimit = 1 << 20;  // 1 MiB for ordinary JSON bodies

struct Route {
  Method method;
  std::string pattern;  // "/v1/bulletins/{id}"; literal segments win over {name}
  Permission permission;
  Handler handler;
  std::size_t body_limit = kJsonBodyLimit;
  Credentials credentials = Credentials::bearer;
  // Answered when the handler throws: database faults are mapped here, once per
  // route, not caught in services.
  Err fault = Err::api_unavailable;
  // Answers on the I/O thread instead of a worker: only for handlers that
  // never block (the health check, which must answer while workers are busy).
  bool on_io_thread = false;
  // The body is written to a file as it arrives (uploads), never held in memory.
  bool spool_body = false;
};

struct Match {
  const Route* route = nullptr;
  std::map<std::string, std::string, std::less<>> params;
  bool path_known = false;  // some route has this path with another method
};

class RouteTable {
 public:
  // Throws std::logic_error on a duplicate method + pattern (a start-up bug).
  void add(Route r);
  Match match(Method m, std::string_view path) const;
  std::size_t largest_body_limit() const;
  const std::vector<Route>& routes() const { return routes_; }

 private:
  struct Compiled {
    std::vector<std::string> segments;
    std::vector<bool> is_param;
  };
  std::vector<Route> routes_;
  std::vector<Compiled> compiled_;
};

// Percent-decoding of one path segment or query value; nullopt when malformed.
std::optional<std::string> percent_decode(std::string_view s, bool plus_is_space);
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view q);

}  // namespace pelorin::server::http
