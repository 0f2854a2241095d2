#pragma once
// What a domain gets when it is installed: the shared services, the place to
// register its migrations and routes, and a registry through which domains
// hand each other their services (by type).
#include <chrono>
#include <functional>
#include <memory>
#include <restinio/asio_include.hpp>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/settings.h"
#include "core/time.h"
#include "http/router.h"
#include "mail/mailer.h"
#include "store/blob_store.h"
#include "store/store.h"

namespace pelorin::server {

class Registry {
 public:
  template <class T>
  void provide(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  // Throws when no domain provided T: a start-up ordering bug.
  template <class T>
  T& get() const {
    const auto it = services_.find(std::type_index(typeid(T)));
    if (it == services_.end())
      throw std::logic_error(std::string("service not provided: ") + typeid(T).name());
    return *static_cast<T*>(it->second.get());
  }
  template <class T>
  T* find() const {
    const auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

struct Module {
  const Settings& settings;
  store::Store& store;
  store::BlobStore& blobs;
  Mailer& mailer;
  http::RouteTable& routes;
  Registry& registry;
  Clock clock;
  // The event loop of the HTTP server: timers and stream writes run here.
  asio::io_context& io;
  // Work repeated in the background (clean-ups, schedules); `task` must not throw.
  std::function<void(std::chrono::seconds every, std::function<void()> task)> every;
  // Called once when the service stops, before the store closes.
  std::function<void(std::function<void()>)> on_stop;
};

// Installs every domain, in dependency order (modules.cpp).
void install_domains(Module& m);

}  // namespace pelorin::server
