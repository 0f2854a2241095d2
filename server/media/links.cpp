#include "media/links.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "http/router.h"

namespace pelorin::server::media {
namespace {

bool id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool id_text(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max && std::all_of(s.begin(), s.end(), id_char);
}

struct Url {
  std::string host;  // lower case, without a leading "www."
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
};

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && to_lower_ascii(s.substr(0, prefix.size())) == prefix;
}

std::optional<Url> parse_url(std::string_view text) {
  std::string s(text);
  if (!starts_with_ci(s, "http")) s.insert(0, "https://");
  const auto sep = s.find("://");
  if (sep == std::string::npos) return std::nullopt;
  const std::string scheme = to_lower_ascii(std::string_view(s).substr(0, sep));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string_view rest = std::string_view(s).substr(sep + 3);
  const auto host_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, host_end);
  rest = host_end == std::string_view::npos ? std::string_view{} : rest.substr(host_end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  if (const auto colon = authority.find(':'); colon != std::string_view::npos)
    authority = authority.substr(0, colon);
  for (char c : authority) {
    if (!(id_char(c) || c == '.')) return std::nullopt;
  }
  Url u;
  u.host = to_lower_ascii(authority);
  if (u.host.rfind("www.", 0) == 0) u.host.erase(0, 4);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const auto q = rest.find('?');
  u.path = std::string(rest.substr(0, q));
  if (u.path.empty()) u.path = "/";
  if (q != std::string_view::npos) u.query = http::parse_query(rest.substr(q + 1));
  return u;
}

std::optional<std::string> query_value(const Url& u, std::string_view name) {
  for (const auto& [k, v] : u.query) {
    if (k == name) return v;
  }
  return std::nullopt;
}

bool main_domain(const std::string& host) {
  return host == "youtube.com" || host == "m.youtube.com" || host == "music.youtube.com";
}

std::optional<std::string> video_of(const Url& u) {
  if (u.host == "youtu.be") {
    const auto seg = std::string_view(u.path).substr(1);
    const auto id = seg.substr(0, seg.find('/'));
    if (is_video_id(id)) return std::string(id);
    return std::nullopt;
  }
  if (!main_domain(u.host)) return std::nullopt;
  if (const auto v = query_value(u, "v"); v && is_video_id(*v)) return v;
  for (std::string_view word : {"/shorts/", "/embed/", "/live/", "/v/"}) {
    if (u.path.rfind(word, 0) != 0) continue;
    const auto id = std::string_view(u.path).substr(word.size(), 11);
    if (is_video_id(id)) return std::string(id);
  }
  return std::nullopt;
}

}  // namespace

bool is_video_id(std::string_view text) {
  return id_text(text, 11, 11);
}

bool is_playlist_id(std::string_view text) {
  return id_text(text, 10, 64);
}

std::optional<std::string> parse_video_id(std::string_view text) {
  const std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  if (is_video_id(t)) return t;
  const auto url = parse_url(t);
  if (!url) return std::nullopt;
  return video_of(*url);
}

std::optional<VideoLink> parse_link(std::string_view text) {
  if (auto id = parse_video_id(text)) return VideoLink{VideoLink::Kind::video, *id};
  const std::string t = trim(text);
  if (t.empty() || is_video_id(t)) return std::nullopt;
  const auto url = parse_url(t);
  if (!url || !main_domain(url->host)) return std::nullopt;
  if (const auto list = query_value(*url, "list"); list && is_playlist_id(*list))
    return VideoLink{VideoLink::Kind::playlist, *list};
  return std::nullopt;
}

}  // namespace pelorin::server::media
