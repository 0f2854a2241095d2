#pragma once
// The live-event service the other domains publish through. One instance
// delivers to its own streams directly; with PostgreSQL, other instances hear
// of each change through LISTEN/NOTIFY.
#include <memory>
#include <string>

#include "events/event.h"
#include "events/hub.h"
#include "store/sql.h"
#include "store/store.h"

namespace pelorin::server::events {

class PgListener;

class Events {
 public:
  // `store` decides the fan-out: PostgreSQL starts a listener for the other
  // instances' changes; SQLite (one instance) needs none.
  Events(store::Store& store, HubLimits limits = {});
  ~Events();

  EventHub& hub() { return hub_; }

  // Publishing a change takes two calls, so the event follows the commit:
  // `stage` inside the write transaction (on PostgreSQL it queues the
  // notification, which the database sends only if the transaction commits),
  // then `deliver` after the commit, for this instance's streams.
  void stage(soci::session& sql, const BulletinEvent& event);
  void deliver(const BulletinEvent& event) { hub_.deliver(event); }

  // The NOTIFY channel and this instance's tag in each payload (so an
  // instance skips its own notifications, already delivered locally).
  static constexpr const char* kChannel = "pelorin_bulletin_events";
  const std::string& instance() const { return instance_; }

  void stop();

 private:
  store::Store& store_;
  EventHub hub_;
  std::string instance_;
  std::unique_ptr<PgListener> listener_;
};

// The NOTIFY payload and its reading.
std::string notify_payload(const std::string& instance, const BulletinEvent& event);
// The event of a payload from another instance; nullopt for our own or a
// malformed one.
std::optional<BulletinEvent> foreign_event(const std::string& instance, std::string_view payload);

}  // namespace pelorin::server::events
