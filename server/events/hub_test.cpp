#include "events/hub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "events/service.h"

namespace pelorin::server::events {
namespace {

// A sink that records chunks; completes writes at once unless held.
class RecordingSink : public Sink {
 public:
  void write(std::string chunk, std::function<void(bool)> done) override {
    std::unique_lock lock(mutex);
    writes.push_back(std::move(chunk));
    if (hold) {
      held.push_back(std::move(done));
      return;
    }
    lock.unlock();
    done(!fail_writes);
  }
  void close() override { ++closes; }

  // Completes the held writes as the transport would.
  void release(bool ok = true) {
    std::vector<std::function<void(bool)>> now;
    {
      std::lock_guard lock(mutex);
      hold = false;
      now.swap(held);
    }
    for (auto& done : now) done(ok);
  }

  std::string text() {
    std::lock_guard lock(mutex);
    std::string all;
    for (auto& w : writes) all += w;
    return all;
  }

  std::mutex mutex;
  std::vector<std::string> writes;
  std::vector<std::function<void(bool)>> held;
  bool hold = false;
  bool fail_writes = false;
  std::atomic<int> closes{0};
};

const BulletinEvent kUpdated{"updated", "b1", "2026-06-14T03:12:45.123Z"};

TEST(EventHub, DeliversNamedEventsOnlyToStreamsOfThatBulletin) {
  EventHub hub;
  auto mine = std::make_shared<RecordingSink>();
  auto other = std::make_shared<RecordingSink>();
  ASSERT_TRUE(hub.subscribe("b1", mine));
  ASSERT_TRUE(hub.subscribe("b2", other));

  hub.deliver(kUpdated);

  EXPECT_EQ(mine->text(),
            "retry: 3000\n\n"
            "event: bulletin\n"
            "data: "
            "{\"bulletinId\":\"b1\",\"type\":\"updated\",\"updatedAt\":\"2026-06-14T03:12:45."
            "123Z\"}\n\n");
  EXPECT_EQ(other->text(), "retry: 3000\n\n");
}

TEST(EventHub, WritesOneChunkAtATimeAndCoalescesWhatArrivesMeanwhile) {
  EventHub hub;
  auto sink = std::make_shared<RecordingSink>();
  sink->hold = true;
  hub.subscribe("b1", sink);  // the retry line is now in flight
  hub.deliver(kUpdated);
  hub.deliver({"playlist_updated", "b1", "2026-06-14T03:12:46.000Z"});
  EXPECT_EQ(sink->writes.size(), 1u);

  sink->release();

  ASSERT_EQ(sink->writes.size(), 2u);
  EXPECT_NE(sink->writes[1].find("\"updated\""), std::string::npos);
  EXPECT_NE(sink->writes[1].find("\"playlist_updated\""), std::string::npos);
}

TEST(EventHub, DropsAStreamThatStopsReadingWithoutHoldingUpOthers) {
  EventHub hub({.max_pending_bytes = 400, .max_streams = 10});
  auto stuck = std::make_shared<RecordingSink>();
  auto fine = std::make_shared<RecordingSink>();
  stuck->hold = true;
  hub.subscribe("b1", stuck);
  hub.subscribe("b1", fine);

  for (int i = 0; i < 10; ++i) hub.deliver(kUpdated);

  EXPECT_EQ(stuck->closes, 1);
  EXPECT_EQ(hub.stream_count(), 1u);
  EXPECT_EQ(fine->writes.size(), 11u);  // retry + every event
}

TEST(EventHub, DropsAStreamWhoseWriteFails) {
  EventHub hub;
  auto sink = std::make_shared<RecordingSink>();
  hub.subscribe("b1", sink);
  sink->fail_writes = true;
  hub.ping();
  EXPECT_EQ(sink->closes, 1);
  EXPECT_EQ(hub.stream_count(), 0u);
  hub.deliver(kUpdated);
  EXPECT_EQ(sink->writes.size(), 2u);  // nothing more after the failure
}

TEST(EventHub, UnavailableHubTellsOpenAndNewStreamsToPollAndClosesThem) {
  EventHub hub;
  auto open = std::make_shared<RecordingSink>();
  hub.subscribe("b1", open);

  hub.set_available(false);
  auto late = std::make_shared<RecordingSink>();
  EXPECT_FALSE(hub.subscribe("b1", late));

  const std::string unavailable = "event: error\ndata: {\"error\":\"realtime_unavailable\"}\n\n";
  EXPECT_EQ(open->text(), "retry: 3000\n\n" + unavailable);
  EXPECT_EQ(late->text(), unavailable);
  EXPECT_EQ(open->closes, 1);
  EXPECT_EQ(late->closes, 1);
  EXPECT_EQ(hub.stream_count(), 0u);

  hub.set_available(true);
  EXPECT_TRUE(hub.subscribe("b1", std::make_shared<RecordingSink>()));
}

TEST(EventHub, RefusesStreamsBeyondItsLimit) {
  EventHub hub({.max_pending_bytes = 1024, .max_streams = 2});
  EXPECT_TRUE(hub.subscribe("b1", std::make_shared<RecordingSink>()));
  EXPECT_TRUE(hub.subscribe("b2", std::make_shared<RecordingSink>()));
  auto third = std::make_shared<RecordingSink>();
  EXPECT_FALSE(hub.subscribe("b3", third));
  EXPECT_NE(third->text().find("realtime_unavailable"), std::string::npos);
}

TEST(EventHub, CapsStreamsPerUserAndClosesAUsersStreams) {
  EventHub hub({.max_pending_bytes = 1024, .max_streams = 100, .max_streams_per_owner = 2});
  std::vector<std::shared_ptr<RecordingSink>> anna;
  for (int i = 0; i < 3; ++i) {
    anna.push_back(std::make_shared<RecordingSink>());
    EXPECT_TRUE(hub.subscribe("b" + std::to_string(i), anna.back(), "anna"));
  }
  EXPECT_EQ(anna[0]->closes, 1) << "the oldest makes room for the newest";
  EXPECT_EQ(anna[1]->closes + anna[2]->closes, 0);
  auto ben = std::make_shared<RecordingSink>();
  EXPECT_TRUE(hub.subscribe("b1", ben, "ben"));
  EXPECT_EQ(hub.stream_count(), 3u);

  hub.close_streams_of("anna");
  EXPECT_EQ(anna[1]->closes + anna[2]->closes, 2);
  EXPECT_EQ(ben->closes, 0);
  EXPECT_EQ(hub.stream_count(), 1u);
}

TEST(EventHub, HeartbeatPingsOnItsOwnThread) {
  EventHub hub;
  auto sink = std::make_shared<RecordingSink>();
  hub.subscribe("b1", sink);
  hub.start_heartbeat(std::chrono::milliseconds(5));
  for (int i = 0; i < 400 && sink->text().find(": ping\n\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  hub.stop_heartbeat();
  EXPECT_NE(sink->text().find(": ping\n\n"), std::string::npos);
}

TEST(EventHub, ConcurrentDeliveryKeepsEveryEventWholeAndInOrderPerSender) {
  EventHub hub({.max_pending_bytes = 1 << 20, .max_streams = 10});
  auto sink = std::make_shared<RecordingSink>();
  hub.subscribe("b1", sink);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i)
        hub.deliver({"updated", "b1", std::to_string(t) + ":" + std::to_string(i)});
    });
  for (auto& s : senders) s.join();

  const auto text = sink->text();
  std::vector<int> last(4, -1);
  std::size_t events = 0;
  for (std::size_t pos = 0; (pos = text.find("\"updatedAt\":\"", pos)) != std::string::npos;) {
    pos += 13;
    const int t = text[pos] - '0';
    const int i = std::stoi(text.substr(pos + 2));
    EXPECT_GT(i, last[t]);
    last[t] = i;
    ++events;
  }
  EXPECT_EQ(events, 800u);
}

TEST(BulletinEventJson, RoundTripsAndRejectsForeignPayloads) {
  EXPECT_EQ(event_from_json(to_json(kUpdated)), kUpdated);
  for (const char* bad : {"", "nope", "[]", R"({"type":"updated"})",
                          R"({"type":"updated","bulletinId":"","updatedAt":"x"})",
                          R"({"type":1,"bulletinId":"b","updatedAt":"x"})"})
    EXPECT_FALSE(event_from_json(bad)) << bad;
}

TEST(NotifyPayload, AnInstanceSkipsItsOwnNotificationsAndReadsOthers) {
  const auto payload = notify_payload("instance-a", kUpdated);
  EXPECT_EQ(foreign_event("instance-b", payload), kUpdated);
  EXPECT_FALSE(foreign_event("instance-a", payload));
  EXPECT_FALSE(foreign_event("instance-b", "no-separator"));
  EXPECT_FALSE(foreign_event("instance-b", "instance-a {broken"));
}

}  // namespace
}  // namespace pelorin::server::events
