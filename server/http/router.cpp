#include "http/router.h"

#include <stdexcept>

namespace pelorin::server::http {
namespace {

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 1;  // skip the leading '/'
  while (start <= path.size()) {
    const std::size_t end = path.find('/', start);
    const std::size_t stop = end == std::string_view::npos ? path.size() : end;
    out.push_back(path.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Method> parse_method(std::string_view m) {
  if (m == "GET") return Method::get;
  if (m == "HEAD") return Method::head;
  if (m == "POST") return Method::post;
  if (m == "PUT") return Method::put;
  if (m == "PATCH") return Method::patch;
  if (m == "DELETE") return Method::del;
  if (m == "OPTIONS") return Method::options;
  return std::nullopt;
}

const std::string& Request::param(std::string_view name) const {
  static const std::string kEmpty;
  const auto it = params.find(name);
  return it == params.end() ? kEmpty : it->second;
}

std::optional<std::string> Request::query_param(std::string_view name) const {
  for (const auto& [k, v] : query) {
    if (k == name) return v;
  }
  return std::nullopt;
}

std::optional<std::string> Request::header(std::string_view lower_name) const {
  for (const auto& [k, v] : headers) {
    if (k == lower_name) return v;
  }
  return std::nullopt;
}

Response Response::json(const Json& value, int status) {
  Response r;
  r.status = status;
  r.body = dump(value);
  return r;
}

Response Response::error(Err e) {
  const ErrorInfo& info = error_info(e);
  return json(Json{{"error", info.code}}, info.status);
}

Response Response::ok() {
  return json(Json{{"ok", true}});
}

Response Response::bytes(std::string body, std::string content_type) {
  Response r;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

Response Response::send_file(std::filesystem::path path, std::string content_type) {
  Response r;
  r.file = std::move(path);
  r.content_type = std::move(content_type);
  return r;
}

Response Response::taken_over() {
  Response r;
  r.taken = true;
  return r;
}

void RouteTable::add(Route r) {
  Compiled c;
  for (auto seg : split_path(r.pattern)) {
    const bool param = seg.size() >= 2 && seg.front() == '{' && seg.back() == '}';
    c.segments.emplace_back(param ? seg.substr(1, seg.size() - 2) : seg);
    c.is_param.push_back(param);
  }
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    if (routes_[i].method == r.method && compiled_[i].is_param == c.is_param) {
      bool same = true;
      for (std::size_t s = 0; s < c.segments.size() && same; ++s) {
        same = c.is_param[s] || c.segments[s] == compiled_[i].segments[s];
      }
      if (same) throw std::logic_error("route registered twice: " + r.pattern);
    }
  }
  routes_.push_back(std::move(r));
  compiled_.push_back(std::move(c));
}

Match RouteTable::match(Method m, std::string_view path) const {
  Match best;
  const std::vector<bool>* best_shape = nullptr;
  const auto segments = split_path(path);
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    const Compiled& c = compiled_[i];
    if (c.segments.size() != segments.size()) continue;
    bool fits = true;
    for (std::size_t s = 0; s < segments.size() && fits; ++s) {
      fits = c.is_param[s] ? !segments[s].empty() : c.segments[s] == segments[s];
    }
    if (!fits) continue;
    if (routes_[i].method != m) {
      best.path_known = true;
      continue;
    }
    // Prefer the route whose first differing segment is literal, so
    // /v1/bulletins/scripture-preference never reaches /v1/bulletins/{id}.
    if (best_shape != nullptr) {
      bool better = false;
      for (std::size_t s = 0; s < segments.size(); ++s) {
        if ((*best_shape)[s] != c.is_param[s]) {
          better = !c.is_param[s];
          break;
        }
      }
      if (!better) continue;
    }
    std::map<std::string, std::string, std::less<>> params;
    bool decodable = true;
    for (std::size_t s = 0; s < segments.size(); ++s) {
      if (!c.is_param[s]) continue;
      auto decoded = percent_decode(segments[s], false);
      // No stored id holds NUL or malformed UTF-8, and the database would
      // refuse to even compare with them.
      if (!decoded || !is_clean_text(*decoded)) {
        decodable = false;
        break;
      }
      params.emplace(c.segments[s], std::move(*decoded));
    }
    if (!decodable) continue;
    best.route = &routes_[i];
    best.params = std::move(params);
    best_shape = &c.is_param;
  }
  return best;
}

std::size_t RouteTable::largest_body_limit() const {
  std::size_t out = kJsonBodyLimit;
  for (const auto& r : routes_) out = std::max(out, r.body_limit);
  return out;
}

std::optional<std::string> percent_decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      const int hi = i + 1 < s.size() ? hex_value(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? hex_value(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view q) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!q.empty()) {
    const std::size_t amp = q.find('&');
    const std::string_view pair = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    auto key = percent_decode(pair.substr(0, eq), true);
    auto value = percent_decode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
    if (key && value && is_clean_text(*key) && is_clean_text(*value)) {
      out.emplace_back(std::move(*key), std::move(*value));
    }
  }
  return out;
}

}  // namespace pelorin::server::http
