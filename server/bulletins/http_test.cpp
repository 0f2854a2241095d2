// Bulletins, their announcements, version and event stream over real HTTP
// against the real binary (SQLite, or PostgreSQL when the suite is pointed at
// one).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

// One request and the answer it must get (status, and the error code when set).
struct Expect {
  const char* what;
  Call call;
  long status;
  const char* error;
};

void expect_answers(const TestServer& server, const std::vector<Expect>& cases) {
  for (const auto& c : cases) {
    const auto r = server.call(c.call);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (*c.error) {
      EXPECT_EQ(r.error(), c.error) << c.what;
    }
    EXPECT_EQ(r.header("content-type").rfind("application/json", 0), 0u) << c.what;
  }
}

class BulletinsHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
    admin = server->admin_token();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // A bulletin on a date no other test uses.
  static Json create(const std::string& token = admin) {
    static int week = 0;
    const int day = 1 + (week % 28), month = 1 + (week / 28) % 12, year = 2030 + week / 336;
    ++week;
    char date[11];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    const auto r = server->send("POST", "/v1/bulletins", {{"serviceDate", date}}, token);
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["bulletin"];
  }
  static std::string path(const Json& b, const std::string& rest = "") {
    return "/v1/bulletins/" + b["id"].get<std::string>() + rest;
  }

  static TestServer* server;
  static std::string admin;
};
TestServer* BulletinsHttp::server = nullptr;
std::string BulletinsHttp::admin;

TEST_F(BulletinsHttp, RecordLifecycleAnswersWithTheDocumentedShapesAndCodes) {
  const auto created =
      server->send("POST", "/v1/bulletins", {{"serviceDate", "2026-06-14"}}, admin);
  ASSERT_EQ(created.status, 201) << created.body;
  const Json b = created.json()["bulletin"];
  EXPECT_EQ(b["status"], "draft");
  EXPECT_EQ(b["announcements"], Json::array());
  EXPECT_EQ(created.header("cache-control"), "no-store");

  expect_answers(
      *server,
      {
          {"same date again",
           {"POST", "/v1/bulletins", R"({"serviceDate":"2026-06-14"})", admin},
           409,
           "bulletin_exists"},
          {"no date", {"POST", "/v1/bulletins", "{}", admin}, 400, "invalid_service_date"},
          {"malformed JSON",
           {"POST", "/v1/bulletins", "{\"serviceDate\":", admin},
           400,
           "invalid_json"},
          {"unknown id", {"GET", "/v1/bulletins/nope", "", admin}, 404, "not_found"},
          {"patch unknown id", {"PATCH", "/v1/bulletins/nope", "{}", admin}, 404, "not_found"},
          {"patch malformed", {"PATCH", path(b), "[1,", admin}, 400, "invalid_json"},
          {"patch not an object", {"PATCH", path(b), "[1]", admin}, 400, "invalid_json"},
          {"announcements missing",
           {"PUT", path(b, "/announcements"), "{}", admin},
           400,
           "invalid_request"},
          {"bad limit", {"GET", "/v1/bulletins?limit=-3", "", admin}, 400, "invalid_request"},
          {"no preference yet",
           {"GET", "/v1/bulletins/scripture-preference?bulletinId=" + b["id"].get<std::string>(),
            "", admin},
           404,
           ""},
          {"no bulletin for preference",
           {"GET", "/v1/bulletins/scripture-preference", "", admin},
           400,
           "invalid_request"},
          {"version of unknown id",
           {"GET", "/v1/bulletins/nope/version", "", admin},
           404,
           "not_found"},
      });

  // A write answers the full record, and list, record and version carry the
  // same stamp.
  const auto patched = server->send(
      "PATCH", path(b),
      {{"scriptureBook", "箴言 Proverbs"},
       {"scriptureReference", "15:1-11"},
       {"customSlides", {{{"id", "c1"}, {"afterSectionId", "cover"}, {"title", "Hi"}}}}},
      admin);
  ASSERT_EQ(patched.status, 200) << patched.body;
  const Json record = patched.json()["bulletin"];
  const auto stamp = record["updatedAt"].get<std::string>();
  EXPECT_GT(stamp, b["updatedAt"].get<std::string>());
  EXPECT_EQ(record["customSlides"][0]["title"], "Hi");
  EXPECT_EQ(server->get(path(b), admin).json()["bulletin"], record);
  EXPECT_EQ(server->get(path(b, "/version"), admin).json(),
            (Json{{"updatedAt", stamp}, {"playlistVersion", 0}}));
  bool listed = false;
  const Json list = server->get("/v1/bulletins", admin).json()["bulletins"];
  for (const auto& item : list) {
    if (item["id"] != b["id"]) continue;
    listed = true;
    EXPECT_EQ(item, (Json{{"id", b["id"]},
                          {"serviceDate", "2026-06-14"},
                          {"status", "draft"},
                          {"scriptureBook", "箴言 Proverbs"},
                          {"scriptureReference", "15:1-11"},
                          {"updatedAt", stamp}}));
  }
  EXPECT_TRUE(listed);
  EXPECT_EQ(server
                ->get("/v1/bulletins/scripture-preference?bulletinId=" + b["id"].get<std::string>(),
                      admin)
                .json()["preference"]["scriptureReference"],
            "15:1-11");

  EXPECT_EQ(server->send("DELETE", path(b), nullptr, admin).status, 200);
  EXPECT_EQ(server->get(path(b), admin).status, 404);
}

TEST_F(BulletinsHttp, EachReadReturnsTheLastAnsweredWriteByteForByte) {
  const auto b = create();
  const std::vector<std::pair<std::string, Json>> writes = {
      {"PATCH", {{"verseOfWeek", "神愛世人"}, {"hiddenSections", {"testimony_week"}}}},
      {"PUT /announcements", {{"announcements", {{{"category", "general"}, {"title", "x"}}}}}},
      {"PATCH", {{"verseOfWeek", "神愛世人"}}},  // unchanged: the same answer
      {"PATCH", {{"scriptureBook", "箴言"}, {"scriptureReference", "15:1"}}},
  };
  for (const auto& [what, body] : writes) {
    ASSERT_EQ(server->get(path(b), admin).status, 200);  // kept before the write
    ASSERT_EQ(server->get("/v1/bulletins?limit=5", admin).status, 200);
    const auto written = what == "PATCH"
                             ? server->send("PATCH", path(b), body, admin)
                             : server->send("PUT", path(b, "/announcements"), body, admin);
    ASSERT_EQ(written.status, 200) << written.body;
    EXPECT_EQ(server->get(path(b), admin).body, written.body) << what;
    const auto stamp = written.json()["bulletin"]["updatedAt"];
    EXPECT_EQ(server->get(path(b, "/version"), admin).json()["updatedAt"], stamp) << what;
    bool listed = false;
    const Json list = server->get("/v1/bulletins?limit=5", admin).json()["bulletins"];
    for (const auto& item : list)
      listed = listed || (item["id"] == b["id"] && item["updatedAt"] == stamp);
    EXPECT_TRUE(listed) << what;
  }
}

TEST_F(BulletinsHttp, ListIsLatestDateFirstAndHonoursTheLimit) {
  create();
  create();
  const auto all = server->get("/v1/bulletins", admin).json()["bulletins"];
  ASSERT_GE(all.size(), 2u);
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i - 1]["serviceDate"].get<std::string>(),
              all[i]["serviceDate"].get<std::string>());
  EXPECT_EQ(server->get("/v1/bulletins?limit=1", admin).json()["bulletins"].size(), 1u);
}

TEST_F(BulletinsHttp, EveryRouteRefusesTheRolesItDoesNotServe) {
  const Json b = create();
  const std::string member = server->token_for("member");
  const std::string worship = server->token_for("worship_team");
  const std::string creator = server->token_for("creator");
  const std::string patch = R"({"verseOfWeek":"x"})";
  expect_answers(
      *server,
      {
          {"anonymous list", {"GET", "/v1/bulletins", "", ""}, 401, "unauthorized"},
          {"stale token", {"GET", path(b), "", "not-a-token"}, 401, "unauthorized"},
          {"member list", {"GET", "/v1/bulletins", "", member}, 403, "bulletin_forbidden"},
          {"member read", {"GET", path(b), "", member}, 403, "bulletin_forbidden"},
          {"member version", {"GET", path(b, "/version"), "", member}, 403, "bulletin_forbidden"},
          {"worship team reads", {"GET", path(b), "", worship}, 200, ""},
          {"worship team cannot create",
           {"POST", "/v1/bulletins", R"({"serviceDate":"2031-01-05"})", worship},
           403,
           "bulletin_forbidden"},
          {"worship team cannot patch",
           {"PATCH", path(b), patch, worship},
           403,
           "bulletin_forbidden"},
          {"worship team cannot replace announcements",
           {"PUT", path(b, "/announcements"), R"({"announcements":[]})", worship},
           403,
           "bulletin_forbidden"},
          {"worship team cannot ask the preference",
           {"GET", "/v1/bulletins/scripture-preference?bulletinId=x", "", worship},
           403,
           "bulletin_forbidden"},
          {"creator patches", {"PATCH", path(b), patch, creator}, 200, ""},
          {"creator cannot delete", {"DELETE", path(b), "", creator}, 403, "admin_required"},
      });
  // Nothing the refused calls sent was stored.
  EXPECT_EQ(server->get(path(b), admin).json()["bulletin"]["announcements"], Json::array());
}

TEST_F(BulletinsHttp, OversizedBodiesAreRefusedAndLeaveTheRecordAlone) {
  const Json b = create();
  ASSERT_EQ(server->send("PATCH", path(b), {{"verseOfWeek", "kept"}}, admin).status, 200);
  const Json huge = {{"verseOfWeek", std::string(2 << 20, 'x')}};
  const auto r = server->send("PATCH", path(b), huge, admin);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(server->get(path(b), admin).json()["bulletin"]["verseOfWeek"], "kept");
}

TEST_F(BulletinsHttp, AnnouncementIdsSurviveTheSaveThatSendsNone) {
  const Json b = create();
  const Json with_ids = {
      {"announcements",
       {{{"id", "a-1"}, {"sortOrder", 0}, {"category", "general"}, {"title", "One"}, {"body", ""}},
        {{"id", "t-1"},
         {"sortOrder", 1},
         {"category", "theme:outing"},
         {"title", "Hike"},
         {"body", ""}}}}};
  ASSERT_EQ(server->send("PUT", path(b, "/announcements"), with_ids, admin).status, 200);
  const auto r = server->send(
      "PUT", path(b, "/announcements"),
      {{"announcements", {{{"category", "general"}, {"title", "One!"}, {"body", "b"}}}}}, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  const auto list = r.json()["bulletin"]["announcements"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "a-1");
  EXPECT_EQ(list[0]["title"], "One!");
  EXPECT_EQ(list[1]["id"], "t-1");
}

TEST_F(BulletinsHttp, StreamDeliversEveryWriteWithTheStampTheWriteAnswered) {
  const Json b = create();
  const std::string worship = server->token_for("worship_team");
  EventStream stream(server->base_url(), path(b, "/events?access_token=" + worship),
                     "Origin: pelorin://localhost\r\n");  // the desktop host's web view
  ASSERT_TRUE(stream.wait_for("retry: 3000\n\n")) << stream.received;
  for (const char* header :
       {"HTTP/1.1 200", "text/event-stream", "Access-Control-Allow-Origin: pelorin://localhost"})
    EXPECT_NE(stream.received.find(header), std::string::npos) << header;

  const auto patched =
      server->send("PATCH", path(b), {{"verseOfWeek", "v"}}, admin).json()["bulletin"];
  const std::string expected =
      "event: bulletin\ndata: " +
      Json{{"type", "updated"}, {"bulletinId", b["id"]}, {"updatedAt", patched["updatedAt"]}}
          .dump() +
      "\n\n";
  EXPECT_TRUE(stream.wait_for(expected)) << stream.received;
  const auto put = server->send("PUT", path(b, "/announcements"),
                                {{"announcements", {{{"title", "x"}}}}}, admin);
  EXPECT_TRUE(stream.wait_for(put.json()["bulletin"]["updatedAt"].get<std::string>()))
      << stream.received;

  // Another bulletin's writes do not reach this stream.
  const Json other = create();
  ASSERT_EQ(server->send("PATCH", path(other), {{"verseOfWeek", "elsewhere"}}, admin).status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stream.wait_for("never", std::chrono::milliseconds(100));
  EXPECT_EQ(stream.received.find(other["id"].get<std::string>()), std::string::npos);
}

TEST_F(BulletinsHttp, StreamRefusesBadCredentialsPlainlyAndUnknownBulletins) {
  const Json b = create();
  std::string key;
  ASSERT_EQ(server->run_command({"api-keys", "add", "--role", "admin"}, "", &key), 0);
  while (!key.empty() && (key.back() == '\n' || key.back() == ' ')) key.pop_back();
  key = key.substr(key.rfind(' ') + 1);
  const std::string member = server->token_for("member");
  struct Case {
    const char* what;
    std::string path;
    const char* status_line;
  } cases[] = {
      {"no token", path(b, "/events"), "HTTP/1.1 401"},
      {"bad token", path(b, "/events?access_token=forged"), "HTTP/1.1 401"},
      {"an API key is not an access token", path(b, "/events?access_token=" + key), "HTTP/1.1 401"},
      {"bearer header is not the credential", path(b, "/events"), "HTTP/1.1 401"},
      {"member", path(b, "/events?access_token=" + member), "HTTP/1.1 403"},
      {"unknown bulletin", "/v1/bulletins/nope/events?access_token=" + admin, "HTTP/1.1 404"},
  };
  for (const auto& c : cases) {
    const std::string header = std::string(c.what).rfind("bearer", 0) == 0
                                   ? "Authorization: Bearer " + admin + "\r\n"
                                   : "";
    EventStream s(server->base_url(), c.path, header);
    EXPECT_TRUE(s.wait_for(c.status_line)) << c.what << ": " << s.received;
  }
}

// Random and mutated bodies on every writing route: each gets an answer with
// a code, the service keeps running, and the record stays readable.
TEST_F(BulletinsHttp, RandomAndMutatedRequestsNeverBreakTheService) {
  const Json b = create();
  const std::string valid =
      R"({"verseOfWeek":"v","hiddenSections":["cover"],"customSlides":[{"id":"c","afterSectionId":"cover","title":"t"}],)"
      R"("sectionAttachments":{"message":[{"blobId":"x"}]},"weeklyMeetingVariant":29,"scriptureBook":"箴言 Proverbs"})";
  const std::string pieces[] = {"{",
                                "}",
                                "[",
                                "]",
                                "\"",
                                ",",
                                ":",
                                "null",
                                "1e999",
                                "-0",
                                "\\u0000",
                                "\\ud800",
                                "\xff",
                                "\"serviceDate\":\"2026-02-30\"",
                                "\"announcements\":[{}]",
                                std::string(1, '\0'),
                                "\"title\":\"\\u0000x\""};
  const std::pair<const char*, std::string> routes[] = {
      {"PATCH", path(b)}, {"PUT", path(b, "/announcements")}, {"POST", "/v1/bulletins"}};
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    std::string body = valid;
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
      const auto at = rng() % (body.size() + 1);
      if (rng() % 2)
        body.insert(at, pieces[rng() % std::size(pieces)]);
      else
        body.erase(at, rng() % 8);
    }
    if (rng() % 5 == 0) body = R"({"announcements":)" + body + "}";
    const auto& [method, target] = routes[rng() % std::size(routes)];
    const auto r = server->call({method, target, body, admin});
    ASSERT_TRUE(r.status == 200 || r.status == 201 || r.status == 400 || r.status == 409)
        << method << " " << body << " -> " << r.status << " " << r.body;
    if (r.status >= 400) {
      EXPECT_FALSE(r.error().empty()) << body;
    }
  }
  EXPECT_EQ(server->get(path(b), admin).status, 200);
  EXPECT_EQ(server->get("/v1/bulletins", admin).status, 200);
}

// Several instances on one PostgreSQL database, and a bulletin made through
// the first.
class BulletinsInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pg = std::getenv("PELORIN_TEST_PG_HOST");
    if (pg == nullptr || *pg == '\0') GTEST_SKIP() << "needs PostgreSQL";
    first.start();
    second_ =
        std::make_unique<TestServer>(std::vector<std::string>{"--database", first.database_url()});
    second_->start();
    admin = first.admin_token();
    const auto b = first.send("POST", "/v1/bulletins", {{"serviceDate", "2026-06-14"}}, admin)
                       .json()["bulletin"];
    path = "/v1/bulletins/" + b["id"].get<std::string>();
  }

  TestServer first;
  std::unique_ptr<TestServer> second_;
  std::string admin;
  std::string path;
};

// A write on one instance reaches the streams held by another.
TEST_F(BulletinsInstances, EventsReachStreamsOfEveryInstance) {
  TestServer& second = *second_;
  EventStream stream(second.base_url(), path + "/events?access_token=" + admin);
  ASSERT_TRUE(stream.wait_for("retry: 3000\n\n")) << stream.received;
  const auto r = first.send("PATCH", path, {{"verseOfWeek", "from the first"}}, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(stream.wait_for(r.json()["bulletin"]["updatedAt"].get<std::string>()))
      << stream.received;
}

// Reads are answered from what the instance kept where it can; a write made
// through one instance is what the next read on the other returns, for the
// record, the list and the version.
TEST_F(BulletinsInstances, AReadOnEitherInstanceReturnsTheLastAnsweredWrite) {
  TestServer& second = *second_;
  TestServer* instances[] = {&first, &second};
  for (int round = 0; round < 4; ++round) {
    TestServer& writer = *instances[round % 2];
    TestServer& reader = *instances[(round + 1) % 2];
    for (auto* s : instances) {  // both keep the current answers
      ASSERT_EQ(s->get(path, admin).status, 200);
      ASSERT_EQ(s->get("/v1/bulletins", admin).status, 200);
      ASSERT_EQ(s->get(path + "/version", admin).status, 200);
    }
    const std::string verse = "round " + std::to_string(round);
    const auto written = writer.send("PATCH", path, {{"verseOfWeek", verse}}, admin);
    ASSERT_EQ(written.status, 200) << written.body;
    const auto stamp = written.json()["bulletin"]["updatedAt"];
    for (auto* s : {&reader, &writer}) {
      const auto record = s->get(path, admin);
      EXPECT_EQ(record.body, written.body) << round;
      EXPECT_EQ(s->get("/v1/bulletins", admin).json()["bulletins"][0]["updatedAt"], stamp);
      EXPECT_EQ(s->get(path + "/version", admin).json()["updatedAt"], stamp);
    }
  }
  ASSERT_EQ(second.send("DELETE", path, nullptr, admin).status, 200);
  EXPECT_EQ(first.get(path, admin).error(), "not_found");
  EXPECT_EQ(first.get(path + "/version", admin).error(), "not_found");
  EXPECT_EQ(first.get("/v1/bulletins", admin).json()["bulletins"].size(), 0u);
}

// A crash must not lose a write the client was told succeeded.
TEST(BulletinsCrash, KillDuringAStreamOfPatchesLosesNoAcknowledgedWrite) {
  TestServer server;
  server.start();
  const std::string admin = server.admin_token();
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2026-06-14"}}, admin);
  ASSERT_EQ(created.status, 201);
  const std::string path = "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>();

  std::atomic<int> acknowledged{-1};
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      // Each writer owns one member, so every acknowledged value must be found.
      const std::string member = w == 0 ? "verseOfWeek" : "baptismText";
      for (int n = 0; !stop; ++n) {
        const auto r = server.send("PATCH", path, {{member, std::to_string(n)}}, admin);
        if (r.status != 200) return;  // the server is gone
        if (w == 0) acknowledged = n;
      }
    });
  }
  const bool writing = eventually([&] { return acknowledged >= 30; });
  server.kill_hard();
  stop = true;
  for (auto& t : writers) t.join();
  ASSERT_TRUE(writing) << "the writes stopped before the crash";
  const int last = acknowledged;

  server.start();
  const auto r = server.get(path, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  const Json record = r.json()["bulletin"];
  EXPECT_GE(std::stoi(record["verseOfWeek"].get<std::string>()), last);
  EXPECT_EQ(record["serviceDate"], "2026-06-14");
  // Stamps keep increasing after the restart.
  const auto after =
      server.send("PATCH", path, {{"verseOfWeek", "again"}}, admin).json()["bulletin"];
  EXPECT_GT(after["updatedAt"].get<std::string>(), record["updatedAt"].get<std::string>());
}

}  // namespace
