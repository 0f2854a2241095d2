#include "bulletins/service.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <thread>

#include "bulletins/module.h"
#include "core/crypto.h"

namespace pelorin::server::bulletins {
namespace {

using nlohmann::json;

class Collect : public events::Sink {
 public:
  void write(std::string chunk, std::function<void(bool)> done) override {
    {
      std::lock_guard lock(mutex);
      text += chunk;
    }
    done(true);
  }
  void close() override {}
  std::string received() {
    std::lock_guard lock(mutex);
    return text;
  }
  std::mutex mutex;
  std::string text;
};

// A service on a fresh SQLite file with a clock the test moves.
class BulletinServiceTest : public ::testing::Test {
 protected:
  BulletinServiceTest() {
    crypto_init();
    dir = std::filesystem::temp_directory_path() / ("bulletins-" + random_token(8));
    store = std::make_unique<store::Store>("sqlite:" + (dir / "db.sqlite").string(), 4);
    add_migrations(*store);
    store->migrate();
    events = std::make_unique<events::Events>(*store);
    service = std::make_unique<BulletinService>(*store, *events, [this] { return now.load(); });
  }
  ~BulletinServiceTest() override {
    service.reset();
    events.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }

  std::string create(const std::string& date) {
    auto r = service->create({{"serviceDate", date}}, "u1");
    EXPECT_TRUE(r) << date;
    return r ? r->at("id").get<std::string>() : "";
  }
  std::shared_ptr<Collect> listen(const std::string& id) {
    auto sink = std::make_shared<Collect>();
    events->hub().subscribe(id, sink);
    return sink;
  }

  std::filesystem::path dir;
  std::atomic<std::int64_t> now{1781406765123};  // 2026-06-14T03:12:45.123Z
  std::unique_ptr<store::Store> store;
  std::unique_ptr<events::Events> events;
  std::unique_ptr<BulletinService> service;
};

TEST_F(BulletinServiceTest, CreateStoresOnlyWhatItIsGivenAndRefusesATakenOrBadDate) {
  const auto r = service->create({{"serviceDate", "2026-06-14"}}, "u1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at("status"), "draft");
  EXPECT_EQ(r->at("updatedAt"), "2026-06-14T03:12:45.123Z");
  EXPECT_EQ(r->at("scriptureBook"), "");  // no default invented
  EXPECT_EQ(r->at("announcements"), json::array());
  EXPECT_FALSE(r->contains("serviceTime"));

  struct Case {
    json body;
    Err error;
  } cases[] = {{{{"serviceDate", "2026-06-14"}}, Err::bulletin_exists},
               {{{"serviceDate", "2026-6-21"}}, Err::invalid_service_date},
               {{{"serviceDate", 20260621}}, Err::invalid_service_date},
               {json::object(), Err::invalid_service_date},
               {json::array(), Err::invalid_service_date}};
  for (const auto& c : cases) {
    const auto bad = service->create(c.body, "u1");
    ASSERT_FALSE(bad) << c.body;
    EXPECT_EQ(bad.error(), c.error) << c.body;
  }
  EXPECT_EQ(service->list(std::nullopt)->size(), 1u);
}

TEST_F(BulletinServiceTest, ConcurrentCreatesForOneDateYieldOneRecord) {
  std::atomic<int> created{0}, exists{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&] {
      const auto r = service->create({{"serviceDate", "2026-06-21"}}, "u");
      if (r)
        ++created;
      else if (r.error() == Err::bulletin_exists)
        ++exists;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(exists, 5);
  EXPECT_EQ(service->list(std::nullopt)->size(), 1u);
}

TEST_F(BulletinServiceTest, EveryWriteStampsStrictlyLaterAndTheSameTextReachesEveryReader) {
  const auto id = create("2026-06-14");
  auto stream = listen(id);
  // The clock does not move: stamps must still increase.
  std::string last = "2026-06-14T03:12:45.123Z";
  for (int i = 0; i < 3; ++i) {
    const auto r = service->update(id, {{"verseOfWeek", "v" + std::to_string(i)}});
    ASSERT_TRUE(r);
    const auto stamp = r->at("updatedAt").get<std::string>();
    EXPECT_GT(stamp, last);
    last = stamp;
  }
  EXPECT_EQ(last, "2026-06-14T03:12:45.126Z");
  EXPECT_EQ(service->get(id)->at("updatedAt"), last);
  EXPECT_EQ(service->list(std::nullopt)->at(0).at("updatedAt"), last);
  EXPECT_EQ(service->version(id)->at("updatedAt"), last);
  EXPECT_NE(stream->received().find("\"updatedAt\":\"" + last + "\""), std::string::npos);
}

TEST_F(BulletinServiceTest, PatchReplacesObjectsWholeAndAnUnchangedPatchIsNotAChange) {
  const auto id = create("2026-06-14");
  ASSERT_TRUE(service->update(id, {{"sectionPptxOverrides", {{"a", "1"}, {"b", "2"}}}}));
  const auto r = service->update(id, {{"sectionPptxOverrides", {{"c", "3"}}}, {"unknown", 1}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at("sectionPptxOverrides"), (json{{"c", "3"}}));
  EXPECT_FALSE(r->contains("unknown"));

  auto stream = listen(id);
  const auto again = service->update(id, {{"sectionPptxOverrides", {{"c", "3"}}}});
  EXPECT_EQ(again->at("updatedAt"), r->at("updatedAt"));
  EXPECT_EQ(stream->received(), "retry: 3000\n\n");

  EXPECT_EQ(service->update("no-such-id", {{"verseOfWeek", "x"}}).error(), Err::not_found);
}

TEST_F(BulletinServiceTest, MovingOntoAnotherRecordsDateIsRefusedAndLosesNothing) {
  const auto a = create("2026-06-14");
  create("2026-06-21");
  ASSERT_TRUE(service->update(a, {{"verseOfWeek", "kept"}}));
  const auto before = *service->get(a);

  const auto r = service->update(a, {{"serviceDate", "2026-06-21"}, {"verseOfWeek", "lost?"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Err::bulletin_exists);
  EXPECT_EQ(*service->get(a), before);

  EXPECT_EQ(service->update(a, {{"serviceDate", "2026-06-28"}})->at("serviceDate"), "2026-06-28");
}

TEST_F(BulletinServiceTest, ScripturePreferenceIsTheLastCompletePairAndOutlivesClearing) {
  const auto id = create("2026-06-14");
  EXPECT_EQ(service->scripture_preference(id).error(), Err::not_found);
  ASSERT_TRUE(service->update(id, {{"scriptureBook", "箴言 Proverbs"}}));
  EXPECT_EQ(service->scripture_preference(id).error(), Err::not_found);  // half a pair
  ASSERT_TRUE(service->update(id, {{"scriptureReference", "15:1-11"}}));
  ASSERT_TRUE(service->update(id, {{"scriptureBook", ""}, {"scriptureReference", ""}}));
  EXPECT_EQ(*service->scripture_preference(id),
            (json{{"scriptureBook", "箴言 Proverbs"}, {"scriptureReference", "15:1-11"}}));
  EXPECT_EQ(service->scripture_preference("no-such-id").error(), Err::not_found);
}

TEST_F(BulletinServiceTest, AnnouncementIdsSurviveAnIdLessSave) {
  const auto id = create("2026-06-14");
  const auto first = service->replace_announcements(
      id, json::array({{{"id", "a1"}, {"category", "general"}, {"title", "One"}, {"body", ""}},
                       {{"id", "t1"}, {"category", "theme:christmas"}, {"title", "Carols"}}}));
  ASSERT_TRUE(first);
  const auto second = service->replace_announcements(
      id, json::array({{{"category", "general"}, {"title", "One edited"}, {"body", "b"}}}));
  ASSERT_TRUE(second);
  const auto& list = second->at("announcements");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].at("id"), "a1");
  EXPECT_EQ(list[0].at("title"), "One edited");
  EXPECT_EQ(list[1].at("id"), "t1");
  EXPECT_EQ(list[1].at("sortOrder"), 1);
  EXPECT_GT(second->at("updatedAt"), first->at("updatedAt"));
}

TEST_F(BulletinServiceTest, PlaylistChangesBumpTheVersionAndTellTheStreams) {
  const auto id = create("2026-06-14");
  auto stream = listen(id);
  EXPECT_EQ(service->version(id)->at("playlistVersion"), 0);
  now += 1000;
  ASSERT_TRUE(service->playlist_changed(id));
  EXPECT_EQ(service->version(id)->at("playlistVersion"), 1);
  EXPECT_EQ(service->version(id)->at("updatedAt"), "2026-06-14T03:12:45.123Z");  // record untouched
  EXPECT_NE(stream->received().find(
                R"("type":"playlist_updated","updatedAt":"2026-06-14T03:12:46.123Z")"),
            std::string::npos);
}

TEST_F(BulletinServiceTest, ClearingAThemeChoiceTouchesOnlyTheBulletinsThatChoseIt) {
  const auto a = create("2026-06-14");
  const auto b = create("2026-06-21");
  const auto c = create("2026-06-28");
  ASSERT_TRUE(service->update(a, {{"holidayCelebration", "custom_abc123"}}));
  ASSERT_TRUE(service->update(b, {{"activitySelection", "custom_abc123"}}));
  ASSERT_TRUE(service->update(c, {{"verseOfWeek", "custom_abc123 mentioned in text"}}));
  const auto c_before = service->get(c)->at("updatedAt");

  EXPECT_EQ(*service->clear_choice("custom_abc123"), 2);
  EXPECT_EQ(service->get(a)->at("holidayCelebration"), "");
  EXPECT_EQ(service->get(b)->at("activitySelection"), "");
  EXPECT_EQ(service->get(c)->at("updatedAt"), c_before);
}

TEST_F(BulletinServiceTest, DerivedThemeBlobsFollowTheLookupAndBaptismHasNone) {
  const auto id = create("2026-06-14");
  service->set_theme_blob_lookup(
      [](soci::session&, const std::string& key) -> std::optional<std::string> {
        if (key == "christmas") return "blob-x";
        if (key == "baptism") return "blob-b";
        return std::nullopt;
      });
  auto r =
      service->update(id, {{"holidayCelebration", "christmas"}, {"activitySelection", "baptism"}});
  EXPECT_EQ(r->at("holidayCelebrationBlobId"), "blob-x");
  EXPECT_EQ(r->at("activityBlobId"), nullptr);
  r = service->update(id, {{"holidayCelebration", "easter"}});
  EXPECT_EQ(r->at("holidayCelebrationBlobId"), nullptr);
}

TEST_F(BulletinServiceTest, DeleteRemovesTheRecordAndItsAnnouncements) {
  const auto id = create("2026-06-14");
  ASSERT_TRUE(service->replace_announcements(id, json::array({{{"title", "x"}}})));
  ASSERT_TRUE(service->remove(id));
  EXPECT_EQ(service->get(id).error(), Err::not_found);
  EXPECT_EQ(service->remove(id).error(), Err::not_found);
  const auto left = store->read([](soci::session& sql) {
    int n = 0;
    sql << "SELECT COUNT(*) FROM bulletin_announcements", soci::into(n);
    return n;
  });
  EXPECT_EQ(left, 0);
  // The date is free again.
  EXPECT_TRUE(service->create({{"serviceDate", "2026-06-14"}}, "u1"));
}

// The kept answers are the bytes of a fresh read, and every kind of write is
// seen by the next read: the record, the list and the version.
TEST_F(BulletinServiceTest, KeptAnswersAreTheFreshBytesAndFollowEveryWrite) {
  const auto id = create("2026-06-14");
  const auto fresh = [&] {
    return std::array<std::string, 3>{dump(json{{"bulletin", *service->get(id)}}),
                                      dump(json{{"bulletins", *service->list(std::nullopt)}}),
                                      dump(*service->version(id))};
  };
  const auto answered = [&] {
    return std::array<std::string, 3>{*service->record_answer(id),
                                      *service->list_answer(std::nullopt),
                                      *service->version_answer(id)};
  };
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"patch",
       [&] {
         ASSERT_TRUE(service->update(id, {{"verseOfWeek", "約翰福音 3:16"}}));
       }},
      {"announcements",
       [&] {
         ASSERT_TRUE(service->replace_announcements(id, json::array({{{"title", "x"}}})));
       }},
      {"edit by another domain",
       [&] {
         ASSERT_TRUE(service->edit(id, [](soci::session&, BulletinRow& row) -> Status {
           row.status = "final";
           return ok();
         }));
       }},
      {"playlist", [&] { ASSERT_TRUE(service->playlist_changed(id)); }},
      {"another bulletin", [&] { create("2026-06-21"); }},
  };
  for (const auto& [what, write] : writes) {
    answered();  // kept
    now += 1000;
    write();
    EXPECT_EQ(answered(), fresh()) << what;
    EXPECT_EQ(answered(), fresh()) << what << ", kept";
  }
  ASSERT_TRUE(service->remove(id));
  EXPECT_EQ(service->record_answer(id).error(), Err::not_found);
  EXPECT_EQ(service->version_answer(id).error(), Err::not_found);
  EXPECT_EQ(service->list_answer(std::nullopt)->find(id), std::string::npos);
}

// A template changes without the record: an answer with derived blobs is read
// anew every time.
TEST_F(BulletinServiceTest, AnswersWithThemeBlobsFollowTheLookupWithoutAWrite) {
  const auto id = create("2026-06-14");
  std::string blob = "blob-1";
  service->set_theme_blob_lookup(
      [&blob](soci::session&, const std::string&) -> std::optional<std::string> { return blob; });
  ASSERT_TRUE(service->update(id, {{"holidayCelebration", "christmas"}}));
  EXPECT_NE(service->record_answer(id)->find("\"blob-1\""), std::string::npos);
  blob = "blob-2";
  EXPECT_NE(service->record_answer(id)->find("\"blob-2\""), std::string::npos);
}

// Reads racing writes: once a write is answered, no read returns an older
// record (a read that started before the commit must not keep its answer).
TEST_F(BulletinServiceTest, NoReadAfterAnAnsweredWriteReturnsAnOlderRecord) {
  const auto id = create("2026-06-14");
  std::atomic<int> acknowledged{-1};
  std::atomic<bool> done{false};
  std::atomic<int> stale{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!done) {
        const int floor = acknowledged;
        const auto body = service->record_answer(id);
        if (!body) continue;
        const auto seen = json::parse(*body)["bulletin"].value("verseOfWeek", std::string());
        if ((seen.empty() ? -1 : std::stoi(seen)) < floor) ++stale;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(service->update(id, {{"verseOfWeek", std::to_string(i)}}));
    acknowledged = i;
  }
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(stale, 0);
}

}  // namespace
}  // namespace pelorin::server::bulletins
