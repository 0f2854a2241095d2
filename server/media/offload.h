#pragma once
// Work that waits on the video service or on a helper program runs on a pool
// of its own and answers the request from there, so an upstream that hangs
// holds none of the threads that serve everything else.
#include <functional>
#include <memory>
#include <restinio/asio_include.hpp>

#include "http/router.h"

namespace pelorin::server::media {

class Offload {
 public:
  explicit Offload(std::size_t threads);
  ~Offload();

  // Answers `req` with what `work` returns, later and from the pool; `work`
  // must not touch `req` (copy what it needs). A throw answers `fault`.
  http::Response answer_later(http::Request& req, std::function<http::Response()> work, Err fault);
  // Background work without a request (audio extraction).
  void post(std::function<void()> work);
  void stop();

 private:
  asio::thread_pool pool_;
};

}  // namespace pelorin::server::media
