#pragma once
// A PostgreSQL connection of its own that LISTENs on one channel and hands
// every notification to a callback, on a thread of its own. When the
// connection drops it reports "down", reconnects with a growing pause and
// reports "up" again once it listens.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace pelorin::server::events {

class PgListener {
 public:
  using OnNotify = std::function<void(std::string_view payload)>;
  using OnState = std::function<void(bool listening)>;

  PgListener(std::string conninfo, std::string channel, OnNotify on_notify, OnState on_state);
  ~PgListener();
  PgListener(const PgListener&) = delete;
  PgListener& operator=(const PgListener&) = delete;

  void stop();
  // How many times it has tried to connect and listen so far.
  int attempts() const { return attempts_; }

 private:
  void run();

  std::string conninfo_;
  std::string channel_;
  OnNotify on_notify_;
  OnState on_state_;
  std::atomic<bool> stop_{false};
  std::atomic<int> attempts_{0};
  std::thread thread_;
};

}  // namespace pelorin::server::events
