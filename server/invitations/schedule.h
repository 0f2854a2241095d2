#pragma once
// Church-local time and the calendar rules of invitations: how long a link
// works, and when the Saturday-morning mail of the coming Sunday is due.
#include <cstdint>
#include <optional>
#include <string>

namespace date {
class time_zone;
}

namespace pelorin::server::invitations {

struct LocalTime {
  std::string date;  // YYYY-MM-DD
  int weekday = 0;   // 0 Sunday … 6 Saturday
  int minutes = 0;   // since local midnight
};

// The church's time zone ("" = the machine's). Throws std::runtime_error
// naming the zone when it is unknown, so a typo stops the service at start.
class ChurchClock {
 public:
  explicit ChurchClock(const std::string& zone);
  LocalTime at(std::int64_t epoch_ms) const;

 private:
  const date::time_zone* zone_;
};

// `service_date` (YYYY-MM-DD) moved by `days`; "" when it is not a date.
std::string add_days(const std::string& service_date, int days);

// An invitation works until the end of the seventh day after its service
// date (UTC), so the preacher can still fetch or fix files after the service.
std::optional<std::int64_t> invitation_expiry_ms(const std::string& service_date);

// Saturday mails go out from this local time on; a service that was down then
// catches up when it runs later the same Saturday.
inline constexpr int kSaturdayRunMinutes = 9 * 60;

// The service date of the coming Sunday when `t` is a Saturday at or after
// 09:00; nullopt at any other time.
std::optional<std::string> saturday_run_date(const LocalTime& t);

// One section's invitation is due when an address is set and nothing was
// mailed for this service date yet (by hand or by an earlier run).
bool invitation_due(const std::string& email, const std::string& sent_for_date,
                    const std::string& service_date);

}  // namespace pelorin::server::invitations
