#include "invitations/schedule.h"

#include <date/date.h>
#include <date/tz.h>

#include <sstream>
#include <stdexcept>

#include "core/json.h"

namespace pelorin::server::invitations {
namespace {

std::optional<date::sys_days> parse_date(const std::string& text) {
  std::istringstream in(text);
  date::year_month_day ymd{};
  in >> date::parse("%F", ymd);
  if (in.fail() || !ymd.ok() || text.size() != 10) return std::nullopt;
  return date::sys_days(ymd);
}

std::string format_date(date::sys_days d) {
  return date::format("%F", d);
}

}  // namespace

ChurchClock::ChurchClock(const std::string& zone) {
  try {
    zone_ = zone.empty() ? date::current_zone() : date::locate_zone(zone);
  } catch (const std::exception&) {
    throw std::runtime_error("unknown time zone: " + zone);
  }
}

LocalTime ChurchClock::at(std::int64_t epoch_ms) const {
  const date::sys_time<std::chrono::milliseconds> t{std::chrono::milliseconds(epoch_ms)};
  const auto local = zone_->to_local(t);
  const auto day = date::floor<date::days>(local);
  LocalTime out;
  out.date = date::format("%F", day);
  out.weekday = static_cast<int>(date::weekday(day).c_encoding());
  out.minutes =
      static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(local - day).count());
  return out;
}

std::string add_days(const std::string& service_date, int days) {
  const auto d = parse_date(service_date);
  return d ? format_date(*d + date::days(days)) : "";
}

std::optional<std::int64_t> invitation_expiry_ms(const std::string& service_date) {
  const auto d = parse_date(service_date);
  if (!d) return std::nullopt;
  const auto end = date::sys_time<std::chrono::milliseconds>(*d + date::days(8));
  return end.time_since_epoch().count();
}

std::optional<std::string> saturday_run_date(const LocalTime& t) {
  if (t.weekday != 6 || t.minutes < kSaturdayRunMinutes) return std::nullopt;
  return add_days(t.date, 1);
}

bool invitation_due(const std::string& email, const std::string& sent_for_date,
                    const std::string& service_date) {
  return !trim(email).empty() && sent_for_date != service_date;
}

}  // namespace pelorin::server::invitations
