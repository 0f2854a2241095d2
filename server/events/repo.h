#pragma once
// The one SQL statement of live events: a PostgreSQL notification, sent by the
// database only when the surrounding transaction commits.
#include <string>

#include "store/sql.h"

namespace pelorin::server::events {

struct NotifyRepo {
  static void notify(soci::session& sql, const std::string& channel, const std::string& payload);
};

}  // namespace pelorin::server::events
