#include "media/fake_video_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace pelorin::test {
namespace {

using Json = nlohmann::json;

std::string query_value(const std::string& target, const std::string& name) {
  const auto q = target.find('?');
  if (q == std::string::npos) return {};
  std::string query = target.substr(q + 1);
  std::size_t start = 0;
  while (start < query.size()) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const auto pair = query.substr(start, end - start);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      std::string v = eq == std::string::npos ? "" : pair.substr(eq + 1), out;
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size()) {
          out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += v[i] == '+' ? ' ' : v[i];
        }
      }
      return out;
    }
    start = end + 1;
  }
  return {};
}

std::string http(int status, const std::string& type, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string json(int status, const Json& j) {
  return http(status, "application/json", j.dump());
}

std::string api_error(int status, const std::string& reason) {
  return json(
      status,
      {{"error",
        {{"code", status}, {"message", reason}, {"errors", Json::array({{{"reason", reason}}})}}}});
}

void send_all(int fd, const std::string& s) {
  std::size_t sent = 0;
  while (sent < s.size()) {
    const auto n = ::send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

FakeVideoService::FakeVideoService(int port) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 128) != 0)
    throw std::runtime_error("fake video service cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { serve(); });
}

FakeVideoService::~FakeVideoService() {
  stopping_ = true;
  acceptor_.join();
  ::close(listen_fd_);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

std::vector<std::string> FakeVideoService::server_args(const std::string& api_key) const {
  return {"--youtube-api-key",
          api_key,
          "--youtube-data-api-base",
          base() + "/youtube/v3",
          "--youtube-image-base",
          base(),
          "--youtube-oauth-authorize-url",
          base() + "/o/oauth2/auth",
          "--youtube-oauth-token-url",
          base() + "/token",
          "--youtube-oauth-client-id",
          "client-1",
          "--youtube-watch-base",
          base() + "/watch?v=",
          "--youtube-player-script",
          base() + "/iframe_api",
          "--youtube-timeout",
          "1500"};
}

std::vector<std::string> FakeVideoService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int FakeVideoService::count(const std::string& prefix) const {
  int n = 0;
  for (const auto& r : requests()) n += r.find(prefix) != std::string::npos ? 1 : 0;
  return n;
}

void FakeVideoService::serve() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++active_;
    }
    std::thread([this, fd] {
      handle(fd);
      ::close(fd);
      std::lock_guard lock(mutex_);
      if (--active_ == 0) idle_.notify_all();
    }).detach();
  }
}

// Answers requests on one connection until the client closes it, asks to,
// or stays silent for two seconds (kept alive, as the real service does).
void FakeVideoService::handle(int fd) {
  std::string in;
  char buf[4096];
  const auto receive = [&] {
    for (int waited = 0; waited < 2000 && !stopping_; waited += 100) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) == 0) continue;
      const auto n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    return false;
  };
  while (!stopping_) {
    std::size_t header_end = std::string::npos;
    while ((header_end = in.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) return;
    }
    const std::string head = in.substr(0, header_end);
    in.erase(0, header_end + 4);
    std::size_t length = 0;
    std::string authorization;
    bool close = false;
    std::size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos < head.size()) {
      const auto next = head.find("\r\n", pos + 2);
      const auto line =
          head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      std::string lower;
      for (char c : line.substr(0, line.find(':'))) lower += static_cast<char>(std::tolower(c));
      const auto value = line.find(':') == std::string::npos ? "" : line.substr(line.find(':') + 2);
      if (lower == "content-length") length = std::stoul(value);
      if (lower == "authorization") authorization = value;
      if (lower == "connection" && value.find("close") != std::string::npos) close = true;
      pos = next;
    }
    while (in.size() < length) {
      if (!receive()) return;
    }
    const std::string body = in.substr(0, length);
    in.erase(0, length);
    const auto sp1 = head.find(' ');
    const auto sp2 = head.find(' ', sp1 + 1);
    const std::string method = head.substr(0, sp1);
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(method + " " + target +
                          (authorization.empty() ? "" : " [" + authorization + "]"));
    }
    bool answered = false;
    const auto out = answer(method, target, body, authorization, fd, answered);
    if (answered) return;  // a misbehaving answer ends the connection
    send_all(fd, out);
    if (close) return;
  }
}

std::string FakeVideoService::answer(const std::string& method, const std::string& target,
                                     const std::string& body, const std::string& authorization,
                                     int fd, bool& answered) {
  const std::string path = target.substr(0, target.find('?'));
  const bool user = authorization == "Bearer user-access";
  const bool keyed = query_value(target, "key") == "test-key";
  const auto video_json = [this](const std::string& id) {
    return Json{{"kind", "youtube#searchResult"},
                {"id", {{"kind", "youtube#video"}, {"videoId", id}}},
                {"snippet",
                 {{"title", videos.count(id) ? videos.at(id) : id},
                  {"channelTitle", "Fake Choir"},
                  {"thumbnails",
                   {{"medium", {{"url", "https://i.ytimg.com/vi/" + id + "/mqdefault.jpg"}}}}}}}};
  };
  if (path.rfind("/youtube/v3/", 0) == 0 && !keyed && !user) return api_error(400, "keyInvalid");

  if (path == "/youtube/v3/search") {
    const auto q = query_value(target, "q");
    if (q == "hang") {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      answered = true;
      return {};
    }
    if (q == "garbage") return http(200, "application/json", "<html>definitely not json");
    if (q == "cut") {
      send_all(fd,
               "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
               "5000\r\n\r\n{\"items\":[");
      answered = true;
      return {};
    }
    if (q == "quota") return api_error(403, "quotaExceeded");
    Json items = Json::array();
    for (const auto& [id, title] : videos) {
      if (title.find(q) != std::string::npos || q.rfind('*', 0) == 0)
        items.push_back(video_json(id));
    }
    const int max = std::stoi(
        query_value(target, "maxResults").empty() ? "5" : query_value(target, "maxResults"));
    const auto token = query_value(target, "pageToken");
    const std::size_t from = token.empty() ? 0 : std::stoul(token.substr(4));
    Json page = Json::array();
    for (std::size_t i = from; i < items.size() && page.size() < static_cast<std::size_t>(max); ++i)
      page.push_back(items[i]);
    Json a{{"kind", "youtube#searchListResponse"},
           {"items", page},
           {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", max}}}};
    if (from + page.size() < items.size())
      a["nextPageToken"] = "page" + std::to_string(from + page.size());
    return json(200, a);
  }
  if (path == "/youtube/v3/videos") {
    Json items = Json::array();
    std::string ids = query_value(target, "id");
    std::size_t start = 0;
    while (start < ids.size()) {
      auto end = ids.find(',', start);
      if (end == std::string::npos) end = ids.size();
      const auto id = ids.substr(start, end - start);
      if (videos.count(id))
        items.push_back({{"id", id},
                         {"snippet", {{"title", videos.at(id)}, {"channelTitle", "Fake Choir"}}},
                         {"contentDetails", {{"duration", "PT4M13S"}}}});
      start = end + 1;
    }
    return json(200, {{"kind", "youtube#videoListResponse"}, {"items", items}});
  }
  if (path == "/youtube/v3/playlistItems") {
    const auto id = query_value(target, "playlistId");
    if (!playlists.count(id)) return api_error(404, "playlistNotFound");
    if (id.rfind("PLprivate", 0) == 0 && !user) return api_error(404, "playlistNotFound");
    Json items = Json::array();
    for (const auto& v : playlists.at(id))
      items.push_back({{"snippet",
                        {{"title", videos.count(v) ? videos.at(v) : v},
                         {"resourceId", {{"kind", "youtube#video"}, {"videoId", v}}}}},
                       {"contentDetails", {{"videoId", v}}}});
    return json(200, {{"kind", "youtube#playlistItemListResponse"}, {"items", items}});
  }
  if (path == "/youtube/v3/playlists") {
    if (!user) return api_error(401, "authError");
    Json items = Json::array();
    for (const auto& [id, list] : playlists)
      items.push_back({{"id", id},
                       {"snippet", {{"title", "List " + id}}},
                       {"contentDetails", {{"itemCount", list.size()}}}});
    return json(200, {{"items", items}});
  }
  if (path.rfind("/vi/", 0) == 0) {
    // /vi/{id}/{quality}.jpg: only mqdefault and default exist.
    if (path.find("/mqdefault.jpg") == std::string::npos &&
        path.find("/default.jpg") == std::string::npos)
      return http(404, "text/html", "no such image");
    return http(200, "image/jpeg", "\xFF\xD8\xFF fake jpeg " + path);
  }
  if (path == "/token" && method == "POST") {
    if (body.find("code=good") != std::string::npos ||
        body.find("refresh_token=user-refresh") != std::string::npos)
      return json(200, {{"access_token", "user-access"},
                        {"refresh_token", "user-refresh"},
                        {"expires_in", 3600},
                        {"token_type", "Bearer"}});
    return json(400, {{"error", "invalid_grant"}});
  }
  return http(404, "text/plain", "unknown");
}

}  // namespace pelorin::test
