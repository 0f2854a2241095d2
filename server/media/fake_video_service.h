#pragma once
// A stand-in for the video service on loopback, for the HTTP tests: its data
// interface, image host and sign-in token endpoint, answering in the real
// formats. Searches for a few magic words misbehave on purpose: "hang" never
// answers, "garbage" answers non-JSON, "cut" closes in the middle of the body,
// "quota" reports the daily quota spent. A search that starts with "*" matches
// every video (the benchmark sends a new one each time to get past caches).
// Connections are kept alive between requests, as the real service keeps them.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelorin::test {

class FakeVideoService {
 public:
  // `port` 0: any free loopback port.
  explicit FakeVideoService(int port = 0);
  ~FakeVideoService();

  // The base address to hand the service (e.g. --youtube-data-api-base base()+"/youtube/v3").
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The server arguments that point every upstream address here.
  std::vector<std::string> server_args(const std::string& api_key = "test-key") const;

  // Request lines received ("GET /youtube/v3/search?…"), in order.
  std::vector<std::string> requests() const;
  int count(const std::string& path_prefix) const;

  // Titles of known videos, 11-character ids; unknown ids are "not found".
  std::map<std::string, std::string> videos;
  // Playlist id → video ids.
  std::map<std::string, std::vector<std::string>> playlists;

 private:
  void serve();
  void handle(int fd);
  std::string answer(const std::string& method, const std::string& target, const std::string& body,
                     const std::string& authorization, int fd, bool& answered);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int active_ = 0;  // connections being answered, each on a detached thread
  std::vector<std::string> requests_;
};

}  // namespace pelorin::test
