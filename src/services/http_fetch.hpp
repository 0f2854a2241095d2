// HTTP requests made by the host for the page, so no cross-origin rules apply.
// Each request runs on a worker thread of its own; answers come back on the
// main thread through the poster the host gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace pelorin::host::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::vector<std::uint8_t> body;
};

struct Response {
  long status = 0;
  std::string status_text;
  std::string url;  // after redirects
  Headers headers;
  std::vector<std::uint8_t> body;
};

// A response of any status, or network_error (with the transport's text) or aborted.
using Result = host::Result<Response>;

// http and https only: the page may reach any server, but nothing else (no files, no other
// protocols).
bool allowed_url(const std::string& url);

class Client {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  explicit Client(Poster post_to_main);
  ~Client();  // cancels what is running and waits for the workers
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // done runs on the main thread exactly once unless the client is destroyed first.
  void start(const std::string& key, Request request, std::function<void(Result)> done);
  bool cancel(const std::string& key);

  // Blocking request on the calling thread (used by the workers and by tests).
  static Result perform(const Request& request, const std::function<bool()>& cancelled);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pelorin::host::http
