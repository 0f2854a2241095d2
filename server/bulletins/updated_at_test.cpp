#include "bulletins/updated_at.h"

#include <gtest/gtest.h>

#include "core/time.h"

namespace pelorin::server::bulletins {
namespace {

TEST(UpdatedAt, FormatsUtcWithMillisecondsAndParsesItBack) {
  const std::int64_t ms = 1781406765123;  // 2026-06-14T03:12:45.123Z
  EXPECT_EQ(iso_ms(ms), "2026-06-14T03:12:45.123Z");
  EXPECT_EQ(parse_stamp("2026-06-14T03:12:45.123Z"), ms);
  EXPECT_EQ(iso_ms(0), "1970-01-01T00:00:00.000Z");
  for (const char* bad : {"", "2026-06-14", "2026-06-14T03:12:45Z", "2026-13-14T03:12:45.123Z",
                          "2026-06-14 03:12:45.123Z", "2026-06-14T03:12:45.123+01:00"})
    EXPECT_FALSE(parse_stamp(bad)) << bad;
}

TEST(UpdatedAt, NextStampStrictlyIncreases) {
  const std::string prev = "2026-06-14T03:12:45.123Z";
  const std::int64_t at = *parse_stamp(prev);
  struct Case {
    const char* what;
    std::string previous;
    std::int64_t now;
    std::string expected;
  } cases[] = {
      {"clock moved on", prev, at + 500, "2026-06-14T03:12:45.623Z"},
      {"same millisecond", prev, at, "2026-06-14T03:12:45.124Z"},
      {"clock stepped back", prev, at - 60000, "2026-06-14T03:12:45.124Z"},
      {"no previous stamp", "", at, prev},
      {"unreadable previous stamp", "yesterday", at, prev},
  };
  for (const auto& c : cases) EXPECT_EQ(next_stamp(c.previous, c.now), c.expected) << c.what;
}

TEST(UpdatedAt, StampsSortAsTextInTimeOrder) {
  // Stored stamps are compared as text by the database.
  std::string last;
  for (std::int64_t ms = 999; ms < 100000000000LL; ms = ms * 7 + 3) {
    const auto s = iso_ms(ms);
    EXPECT_LT(last, s);
    last = s;
  }
}

}  // namespace
}  // namespace pelorin::server::bulletins
