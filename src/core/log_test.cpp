#include "core/log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pelorin::host;

namespace {

struct NotAnException {};

TEST(Guarded, LogsWhatItCaughtAndReportsIt) {
  struct Case {
    std::function<void()> body;
    std::string logged;  // empty: nothing caught
  };
  const Case cases[] = {
      {[] {}, ""},
      {[] { throw std::runtime_error("disk full"); }, "pelorin: on-test: disk full\n"},
      {[] { throw NotAnException{}; }, "pelorin: on-test: unknown exception\n"},
  };
  for (const auto& c : cases) {
    std::string reported;
    testing::internal::CaptureStderr();
    guarded("on-test", c.body, [&](const std::string& m) { reported = m; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged);
    EXPECT_EQ(reported.empty(), c.logged.empty()) << reported;
  }
}

TEST(Guarded, AFailingReportIsLoggedToo) {
  testing::internal::CaptureStderr();
  guarded(
      "on-test", [] { throw std::runtime_error("first"); },
      [](const std::string&) { throw std::runtime_error("second"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pelorin: on-test: first\npelorin: on-test: second\n");
}

}  // namespace
