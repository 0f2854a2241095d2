#pragma once
#include "app/module.h"

namespace pelorin::server::events {

// Provides the Events service (hub, heartbeats, and on PostgreSQL the
// listener for other instances) to the domains installed after it.
void install(Module& m);

}  // namespace pelorin::server::events
