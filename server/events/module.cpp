#include "events/module.h"

#include "accounts/service.h"
#include "events/service.h"

namespace pelorin::server::events {

namespace {
// Often enough for proxies and idle timeouts, rare enough to cost nothing.
constexpr auto kHeartbeat = std::chrono::seconds(20);
}  // namespace

void install(Module& m) {
  // Streams may take the connection cap but for room for ordinary requests.
  HubLimits limits;
  const std::size_t connections = m.settings.max_connections;
  if (connections > 0)
    limits.max_streams =
        connections > 128 ? connections - 64 : std::max<std::size_t>(1, connections / 2);
  auto events = std::make_shared<Events>(m.store, limits);
  events->hub().start_heartbeat(kHeartbeat);
  m.registry.provide(events);
  m.registry.get<accounts::AccountsService>().on_access_changed(
      [hub = &events->hub()](const std::string& user_id) { hub->close_streams_of(user_id); });
  m.on_stop([events] { events->stop(); });
}

}  // namespace pelorin::server::events
