#include "events/repo.h"

namespace pelorin::server::events {

void NotifyRepo::notify(soci::session& sql, const std::string& channel,
                        const std::string& payload) {
  sql << "SELECT pg_notify(:c, :p)", soci::use(channel), soci::use(payload);
}

}  // namespace pelorin::server::events
