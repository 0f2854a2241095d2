#pragma once
// The service assembled: store, blob folder, mailer, every domain's migrations
// and routes. Constructing it prepares the database; serve() answers requests.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/module.h"
#include "app/settings.h"
#include "http/router.h"

namespace pelorin::server {

class App {
 public:
  explicit App(Settings settings);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Answers requests until SIGINT or SIGTERM.
  void serve();

  const Settings& settings() const { return settings_; }
  Registry& registry() { return registry_; }
  store::Store& store() { return *store_; }
  store::BlobStore& blobs() { return *blobs_; }
  const http::RouteTable& routes() const { return routes_; }

 private:
  struct Periodic {
    std::chrono::seconds every;
    std::function<void()> task;
    std::chrono::steady_clock::time_point next;
  };
  void run_periodic();

  Settings settings_;
  asio::io_context io_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<store::BlobStore> blobs_;
  std::unique_ptr<Mailer> mailer_;
  http::RouteTable routes_;
  Registry registry_;
  std::vector<std::function<void()>> stop_hooks_;

  std::mutex periodic_mutex_;
  std::condition_variable periodic_wake_;
  std::vector<Periodic> periodic_;
  bool stopping_ = false;
  std::thread periodic_thread_;
};

}  // namespace pelorin::server
