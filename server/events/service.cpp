#include "events/service.h"

#include "core/crypto.h"
#include "events/pg_listener.h"
#include "events/repo.h"

namespace pelorin::server::events {

Events::Events(store::Store& store, HubLimits limits)
    : store_(store), hub_(limits), instance_(uuid_v4()) {
  if (store_.dialect() == store::Dialect::postgresql) {
    listener_ = std::make_unique<PgListener>(
        store_.url(), kChannel,
        [this](std::string_view payload) {
          if (auto e = foreign_event(instance_, payload)) hub_.deliver(*e);
        },
        [this](bool up) { hub_.set_available(up); });
  }
}

Events::~Events() {
  stop();
}

void Events::stop() {
  if (listener_) listener_->stop();
  hub_.stop_heartbeat();
  hub_.close_all();
}

void Events::stage(soci::session& sql, const BulletinEvent& event) {
  if (store_.dialect() != store::Dialect::postgresql) return;
  NotifyRepo::notify(sql, kChannel, notify_payload(instance_, event));
}

std::string notify_payload(const std::string& instance, const BulletinEvent& event) {
  return instance + " " + to_json(event);
}

std::optional<BulletinEvent> foreign_event(const std::string& instance, std::string_view payload) {
  const auto space = payload.find(' ');
  if (space == std::string_view::npos || payload.substr(0, space) == instance) return std::nullopt;
  return event_from_json(payload.substr(space + 1));
}

}  // namespace pelorin::server::events
