#include "events/module.h"

#include "events/service.h"

namespace pelorin::server::events {

namespace {
// Often enough for proxies and idle timeouts, rare enough to cost nothing.
constexpr auto kHeartbeat = std::chrono::seconds(20);
}  // namespace

void install(Module& m) {
  auto events = std::make_shared<Events>(m.store);
  events->hub().start_heartbeat(kHeartbeat);
  m.registry.provide(events);
  m.on_stop([events] { events->stop(); });
}

}  // namespace pelorin::server::events
