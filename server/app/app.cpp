#include "app/app.h"

#include <csignal>
#include <iostream>

#include "http/access.h"
#include "http/server.h"

namespace pelorin::server {

App::App(Settings settings) : settings_(std::move(settings)) {
  std::filesystem::create_directories(settings_.data_dir);
  // One database connection per request worker plus a few for background work.
  const std::size_t db_sessions = settings_.workers + 4;
  if (settings_.max_connections == 0) {
    settings_.max_connections = http::connection_cap(http::raise_descriptor_limit(), db_sessions);
  } else {
    http::raise_descriptor_limit();
  }
  store_ = std::make_unique<store::Store>(
      settings_.uses_postgresql() ? settings_.database_url
                                  : "sqlite:" + settings_.sqlite_path().string(),
      store::StoreOptions{db_sessions, settings_.durability == "full"});
  store::add_blob_migrations(*store_);
  if (settings_.blob_store == "database") {
    blobs_ = std::make_unique<store::DatabaseBlobStore>(*store_, settings_.data_dir / "blob-cache");
  } else if (settings_.uses_s3()) {
    store::S3Config s3 = store::parse_s3_url(settings_.blob_store);
    s3.endpoint = settings_.s3_endpoint;
    s3.region = settings_.s3_region;
    s3.access_key_id = settings_.s3_access_key_id;
    s3.secret_access_key = settings_.s3_secret_access_key;
    blobs_ = std::make_unique<store::S3BlobStore>(std::move(s3), settings_.data_dir / "blob-cache");
  } else {
    blobs_ = std::make_unique<store::FolderBlobStore>(settings_.data_dir / "blobs",
                                                      settings_.data_dir / "uploads");
  }
  mailer_ = make_mailer(settings_);

  // Answers 503 while the database is unreachable, so an orchestrator can
  // act; on the I/O thread, so busy workers do not delay it.
  routes_.add({http::Method::get, "/v1/health", Permission::anyone,
               [this](http::Request&) {
                 return store_->reachable() ? http::Response::ok()
                                            : http::Response::error(Err::database_unavailable);
               },
               http::kJsonBodyLimit, http::Credentials::bearer, Err::api_unavailable, true});

  Module m{
      settings_,
      *store_,
      *blobs_,
      *mailer_,
      routes_,
      registry_,
      system_clock(),
      io_,
      [this](std::chrono::seconds every, std::function<void()> task) {
        std::lock_guard lock(periodic_mutex_);
        periodic_.push_back({every, std::move(task), std::chrono::steady_clock::now() + every});
        periodic_wake_.notify_all();
      },
      [this](std::function<void()> hook) { stop_hooks_.push_back(std::move(hook)); }};
  install_domains(m);
  store_->migrate();
  periodic_thread_ = std::thread([this] { run_periodic(); });
}

App::~App() {
  {
    std::lock_guard lock(periodic_mutex_);
    stopping_ = true;
  }
  periodic_wake_.notify_all();
  if (periodic_thread_.joinable()) periodic_thread_.join();
  for (auto it = stop_hooks_.rbegin(); it != stop_hooks_.rend(); ++it) (*it)();
}

void App::run_periodic() {
  std::unique_lock lock(periodic_mutex_);
  while (!stopping_) {
    auto next = std::chrono::steady_clock::now() + std::chrono::hours(1);
    for (auto& p : periodic_) {
      if (p.next <= std::chrono::steady_clock::now()) {
        lock.unlock();
        p.task();
        lock.lock();
        p.next = std::chrono::steady_clock::now() + p.every;
      }
      next = std::min(next, p.next);
    }
    periodic_wake_.wait_until(lock, next);
  }
}

void App::serve() {
  // Block the stop signals before the server's threads start, so only the
  // sigwait below receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto& auth = registry_.get<http::Authenticator>();
  auto dispatcher = std::make_shared<http::Dispatcher>(settings_, routes_, auth);
  auto server = http::start_server(settings_, io_, dispatcher, routes_.largest_body_limit());
  std::cerr << "pelorin-server listening on http://" << settings_.listen_host << ":"
            << settings_.listen_port << " ("
            << (settings_.uses_postgresql() ? "postgresql" : "sqlite") << ")" << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  std::cerr << "pelorin-server stopping" << std::endl;
  server->stop();
  server->wait();
}

}  // namespace pelorin::server
