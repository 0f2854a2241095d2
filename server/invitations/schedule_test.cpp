// Church-local calendar of invitations.
#include "invitations/schedule.h"

#include <gtest/gtest.h>

#include "core/time.h"

using namespace pelorin::server::invitations;

namespace {

// 2026-06-13 is a Saturday.
constexpr std::int64_t kSat0000Utc = 1781308800000;
constexpr std::int64_t kMinute = 60'000;

}  // namespace

TEST(ChurchCalendar, LocalTimeFollowsTheZone) {
  const ChurchClock taipei("Asia/Taipei");  // UTC+8, no daylight time
  const auto t = taipei.at(kSat0000Utc + 60 * kMinute);
  EXPECT_EQ(t.date, "2026-06-13");
  EXPECT_EQ(t.weekday, 6);
  EXPECT_EQ(t.minutes, 9 * 60);
  // New York in June is UTC-4: still Friday evening there.
  const auto ny = ChurchClock("America/New_York").at(kSat0000Utc);
  EXPECT_EQ(ny.date, "2026-06-12");
  EXPECT_EQ(ny.weekday, 5);
  EXPECT_THROW(ChurchClock("Mars/Olympus_Mons"), std::runtime_error);
}

TEST(ChurchCalendar, SaturdayRunFromNineUntilMidnight) {
  struct Case {
    const char* date;
    int weekday;
    int minutes;
    const char* run_for;  // "" = no run
  };
  for (const Case& c : std::initializer_list<Case>{{"2026-06-13", 6, 8 * 60 + 59, ""},
                                                   {"2026-06-13", 6, 9 * 60, "2026-06-14"},
                                                   {"2026-06-13", 6, 23 * 60 + 59, "2026-06-14"},
                                                   {"2026-06-14", 0, 9 * 60, ""},
                                                   {"2026-06-12", 5, 10 * 60, ""},
                                                   {"2026-12-26", 6, 10 * 60, "2026-12-27"}}) {
    const auto run = saturday_run_date({c.date, c.weekday, c.minutes});
    EXPECT_EQ(run.value_or(""), c.run_for) << c.date << " " << c.minutes;
  }
}

TEST(ChurchCalendar, LinksExpireAtTheEndOfTheSeventhDayAfterTheService) {
  const auto end = invitation_expiry_ms("2026-06-14");
  ASSERT_TRUE(end);
  EXPECT_EQ(pelorin::server::iso_ms(*end), "2026-06-22T00:00:00.000Z");
  EXPECT_FALSE(invitation_expiry_ms("2026-02-30"));
  EXPECT_FALSE(invitation_expiry_ms(""));
  EXPECT_EQ(add_days("2026-12-31", 1), "2027-01-01");
}
