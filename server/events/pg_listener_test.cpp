#include "events/pg_listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace pelorin::server::events {
namespace {

// Without its database the listener must say so (the hub then tells streams
// to poll) and keep retrying rather than give up or block its owner.
TEST(PgListener, ReportsDownOnceWhenTheDatabaseCannotBeReached) {
  std::atomic<int> downs{0};
  std::atomic<int> ups{0};
  {
    PgListener listener(
        "postgresql:///none?host=/nonexistent-pelorin&port=1", "c", [](std::string_view) {},
        [&](bool up) { (up ? ups : downs)++; });
    // Three attempts (retries after 250 and 500 ms) show whether a retry reports again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (listener.attempts() < 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(listener.attempts(), 3);
    listener.stop();  // must return while the listener waits to retry
  }
  EXPECT_EQ(downs, 1);  // reported once, not on every retry
  EXPECT_EQ(ups, 0);
}

}  // namespace
}  // namespace pelorin::server::events
