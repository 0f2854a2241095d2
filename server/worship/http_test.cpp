// Worship playlists over real HTTP against the real binary and a fake video
// service on loopback (SQLite, or PostgreSQL when the suite is pointed at one).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "media/fake_video_service.h"
#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

const std::string kA = "aaaaaaaaaaa", kB = "bbbbbbbbbbb", kC = "ccccccccccc";

class WorshipHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake = new FakeVideoService();
    fake->videos = {{kA, "Amazing Grace"}, {kB, "How Great Thou Art"}, {kC, "Be Thou My Vision"}};
    fake->playlists = {{"PLpublic0001", {kA, kB}}, {"PLemptylist1", {}}};
    server = new TestServer(fake->server_args());
    server->start();
    admin = server->admin_token();
    worship = server->token_for("worship_team");
    member = server->token_for("member");
  }
  static void TearDownTestSuite() {
    delete server;
    delete fake;
  }

  static std::string create_bulletin() {
    static int day = 1;
    char date[32];  // room the compiler can see for any int
    std::snprintf(date, sizeof date, "2031-%02d-%02d", 1 + day / 28, 1 + day % 28);
    ++day;
    const auto r = server->send("POST", "/v1/bulletins", {{"serviceDate", date}}, admin);
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["bulletin"]["id"];
  }
  static HttpResult add(const std::string& base, const Json& body,
                        const std::string& token = worship) {
    return server->send("POST", base + "/items", body, token);
  }
  static std::vector<std::string> video_ids(const Json& answer) {
    std::vector<std::string> ids;
    for (const auto& i : answer["items"]) ids.push_back(i["youtubeVideoId"]);
    return ids;
  }
  static std::vector<std::string> item_ids(const Json& answer) {
    std::vector<std::string> ids;
    for (const auto& i : answer["items"]) ids.push_back(i["id"]);
    return ids;
  }

  static FakeVideoService* fake;
  static TestServer* server;
  static std::string admin, worship, member;
};
FakeVideoService* WorshipHttp::fake = nullptr;
TestServer* WorshipHttp::server = nullptr;
std::string WorshipHttp::admin, WorshipHttp::worship, WorshipHttp::member;

TEST_F(WorshipHttp, PlaylistGrowsByLinksFoundVideosAndWholeListsSkippingDuplicates) {
  const auto id = create_bulletin();
  const std::string base = "/v1/bulletins/" + id + "/worship-playlist";

  auto r = server->get(base, member);  // members read playlists too
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.json()["playlist"].is_null());
  EXPECT_EQ(r.json()["items"], Json::array());
  const std::string date = r.json()["bulletin"]["serviceDate"];
  EXPECT_EQ(r.json()["bulletin"]["id"], id);
  EXPECT_TRUE(r.json()["bulletin"].contains("serviceTime"));

  r = add(base, {{"url", "  https://youtu.be/" + kA + "?si=x "}});
  ASSERT_EQ(r.status, 200) << r.body;
  Json a = r.json();
  EXPECT_EQ(a["addedCount"], 1);
  EXPECT_EQ(a["skippedCount"], 0);
  EXPECT_EQ(a["playlist"]["title"], date + " 敬拜詩歌");
  EXPECT_EQ(a["items"][0]["title"], "Amazing Grace");  // looked up upstream
  EXPECT_EQ(a["items"][0]["youtubeUrl"], "https://www.youtube.com/watch?v=" + kA);
  EXPECT_TRUE(a["items"][0]["playClips"].is_null());
  // Creating the playlist named it on the record.
  EXPECT_EQ(server->get("/v1/bulletins/" + id, admin).json()["bulletin"]["servicePlaylistId"],
            a["playlist"]["id"]);

  r = add(base,
          {{"items",
            {{{"videoId", kB}, {"title", "From search"}}, {{"videoId", kA}, {"title", "again"}}}}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["addedCount"], 1);
  EXPECT_EQ(r.json()["skippedCount"], 1);
  EXPECT_EQ(r.json()["items"][1]["title"], "From search");

  // Every video of the list is there already: a success that adds nothing.
  const auto version =
      server->get("/v1/bulletins/" + id + "/version", admin).json()["playlistVersion"];
  r = add(base, {{"url", "https://www.youtube.com/playlist?list=PLpublic0001"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["addedCount"], 0);
  EXPECT_EQ(r.json()["skippedCount"], 2);
  EXPECT_EQ(video_ids(r.json()), (std::vector<std::string>{kA, kB}));
  EXPECT_EQ(server->get("/v1/bulletins/" + id + "/version", admin).json()["playlistVersion"],
            version);

  // open answers the same playlist.
  r = server->send("POST", base + "/open", Json::object(), worship);
  EXPECT_EQ(r.json()["playlist"]["id"], a["playlist"]["id"]);
}

TEST_F(WorshipHttp, AdditionsAreRefusedWithTheirCodes) {
  const std::string base = "/v1/bulletins/" + create_bulletin() + "/worship-playlist";
  const struct {
    Json body;
    long status;
    const char* error;
  } cases[] = {
      {Json::object(), 400, "url_required"},
      {{{"url", "   "}}, 400, "url_required"},
      {{{"url", "https://vimeo.com/12345"}}, 400, "invalid_youtube_url"},
      {{{"url", 42}}, 400, "invalid_request"},
      {{{"items", Json::array()}}, 400, "url_required"},
      {{{"items", {{{"videoId", "short"}, {"title", "x"}}}}}, 400, "invalid_video_id"},
      {{{"items", {{{"videoId", "ddddddddddd\"; DROP"}, {"title", "x"}}}}},
       400,
       "invalid_video_id"},
      {{{"url", "https://youtu.be/zzzzzzzzzzz"}}, 404, "youtube_video_not_found"},
      {{{"url", "https://www.youtube.com/playlist?list=PLemptylist1"}},
       404,
       "youtube_playlist_empty"},
      {{{"url", "https://www.youtube.com/playlist?list=PLnotthere01"}},
       404,
       "youtube_playlist_empty"},
  };
  for (const auto& c : cases) {
    const auto r = add(base, c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump() << " " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.body.dump();
  }
  EXPECT_EQ(server->call({"POST", base + "/items", "{not json", worship}).error(), "invalid_json");
  EXPECT_EQ(add("/v1/bulletins/no-such-bulletin/worship-playlist", {{"url", kA}}).status, 404);
  // Nothing was added by any of them.
  EXPECT_TRUE(server->get(base, worship).json()["playlist"].is_null());
}

TEST_F(WorshipHttp, ReorderClipsAndRemoval) {
  const std::string base = "/v1/bulletins/" + create_bulletin() + "/worship-playlist";
  auto r = add(base, {{"url", "https://www.youtube.com/playlist?list=PLpublic0001"}});
  ASSERT_EQ(r.status, 200) << r.body;
  r = add(base, {{"url", kC}});
  const auto ids = item_ids(r.json());
  ASSERT_EQ(ids.size(), 3u);

  for (const Json& wrong : {Json{ids[0], ids[1]}, Json{ids[0], ids[1], ids[1]},
                            Json{ids[0], ids[1], "other"}, Json{ids[0], ids[1], ids[2], "x"}}) {
    r = server->send("PUT", base + "/items/order", {{"itemIds", wrong}}, worship);
    EXPECT_EQ(r.status, 400) << wrong.dump();
    EXPECT_EQ(r.error(), "invalid_order");
  }
  r = server->send("PUT", base + "/items/order", {{"itemIds", {ids[2], ids[0], ids[1]}}}, worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(video_ids(r.json()), (std::vector<std::string>{kC, kA, kB}));

  // Clips on the song added by link, whose length (4:13) the look-up brought.
  const std::string item = base + "/items/" + ids[2];
  r = server->send("PATCH", item,
                   {{"playClips",
                     {{{"startSec", 0}, {"endSec", 60}, {"label", " Verse "}},
                      {{"startSec", 90}, {"endSec", nullptr}, {"enabled", false}}}}},
                   worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["items"][0]["playClips"],
            Json::parse(R"([{"startSec":0,"endSec":60,"label":"Verse"},
                            {"startSec":90,"endSec":null,"label":null,"enabled":false}])"));
  EXPECT_TRUE(r.json()["items"][0]["playStartSec"].is_null());
  Json too_many = Json::array();
  for (int i = 0; i < 41; ++i) too_many.push_back({{"startSec", i}});
  const struct {
    Json clips;
    const char* error;
  } refused[] = {
      {Json::parse(R"([{"startSec":30,"endSec":20}])"), "play_clip_range_invalid"},
      {Json::parse(R"([{"startSec":30,"endSec":30}])"), "play_clip_range_invalid"},
      {Json::parse(R"([{"startSec":300}])"), "play_clip_exceeds_duration"},
      {Json::parse(R"([{"startSec":0,"endSec":254}])"), "play_clip_exceeds_duration"},
      {Json::parse(R"([{"startSec":-1}])"), "play_clips_invalid"},
      {Json::parse(R"([{"startSec":1.5}])"), "play_clips_invalid"},
      {Json::parse(R"([{"endSec":10}])"), "play_clips_invalid"},
      {Json("0-60"), "play_clips_invalid"},
      {too_many, "play_clips_too_many"},
  };
  for (const auto& c : refused) {
    const auto refusal = server->send("PATCH", item, {{"playClips", c.clips}}, worship);
    EXPECT_EQ(refusal.status, 400) << c.clips.dump();
    EXPECT_EQ(refusal.error(), c.error) << c.clips.dump();
  }
  // A refusal keeps what was stored.
  EXPECT_EQ(server->get(base, worship).json()["items"][0]["playClips"].size(), 2u);
  EXPECT_EQ(server->send("PATCH", base + "/items/nope", {{"playClips", nullptr}}, worship).status,
            404);
  r = server->send("PATCH", item, {{"playClips", nullptr}}, worship);
  EXPECT_TRUE(r.json()["items"][0]["playClips"].is_null());

  r = server->call({"DELETE", base + "/items/" + ids[1], "", worship});
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(server->call({"DELETE", base + "/items/" + ids[1], "", worship}).status, 404);
  EXPECT_EQ(video_ids(server->get(base, worship).json()), (std::vector<std::string>{kC, kA}));
}

TEST_F(WorshipHttp, RolesAndRoutesThatRefuseThem) {
  const auto id = create_bulletin();
  const std::string base = "/v1/bulletins/" + id + "/worship-playlist";
  const std::string vip = server->token_for("vip");
  const std::string creator = server->token_for("creator");
  const struct {
    Call call;
    long status;
    const char* error;
  } cases[] = {
      {{"GET", base, "", ""}, 401, "unauthorized"},
      {{"GET", base, "", vip}, 403, "playlist_forbidden"},
      {{"POST", base + "/items", R"({"url":"aaaaaaaaaaa"})", member}, 403, "playlist_forbidden"},
      {{"POST", base + "/open", "", member}, 403, "playlist_forbidden"},
      {{"PUT", base + "/items/order", R"({"itemIds":[]})", member}, 403, "playlist_forbidden"},
      {{"POST", base + "/invite", R"({"userIds":[]})", worship}, 403, "bulletin_forbidden"},
      {{"GET", "/v1/bulletins/worship-team-members", "", worship}, 403, "bulletin_forbidden"},
      {{"POST", base + "/import-youtube", R"({"youtubePlaylistId":"PLpublic0001"})", member},
       403,
       "playlist_forbidden"},
  };
  for (const auto& c : cases) {
    const auto r = server->call(c.call);
    EXPECT_EQ(r.status, c.status) << c.call.method << " " << c.call.path << " " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.call.path;
  }
  // The team list: users with the worship-team role only.
  const auto r = server->get("/v1/bulletins/worship-team-members", creator);
  ASSERT_EQ(r.status, 200) << r.body;
  ASSERT_FALSE(r.json()["members"].empty());
  for (const auto& m : r.json()["members"])
    EXPECT_TRUE(m.contains("displayName") && m.contains("email"));
  // Without a linked account, importing one's own list says so.
  EXPECT_EQ(
      server
          ->send("POST", base + "/import-youtube", {{"youtubePlaylistId", "PLpublic0001"}}, creator)
          .error(),
      "youtube_not_connected");
}

TEST_F(WorshipHttp, EveryChangeReachesTheBulletinStreamOnce) {
  // After each step the stream has heard exactly `events` playlist changes and
  // the version says as much: a change announced twice would show here.
  const auto expect_changes = [](EventStream& stream, const std::string& bulletin, int events,
                                 const char* step) {
    EXPECT_EQ(stream.count("playlist_updated", events + 1, std::chrono::milliseconds(500)), events)
        << step;
    EXPECT_EQ(
        server->get("/v1/bulletins/" + bulletin + "/version", admin).json()["playlistVersion"],
        events)
        << step;
  };
  const auto id = create_bulletin();
  const std::string base = "/v1/bulletins/" + id + "/worship-playlist";
  EventStream stream(server->base_url(), "/v1/bulletins/" + id + "/events?access_token=" + admin);
  ASSERT_TRUE(stream.wait_for("retry:"));

  // The first addition creates the list: one change of the list, and one of
  // the record (it now names its playlist).
  auto r = add(base,
               {{"items", {{{"videoId", kA}, {"title", "A"}}, {{"videoId", kB}, {"title", "B"}}}}});
  const auto ids = item_ids(r.json());
  ASSERT_EQ(ids.size(), 2u) << r.body;
  expect_changes(stream, id, 1, "first addition");
  EXPECT_EQ(stream.count(R"("type":"updated")", 2, std::chrono::milliseconds(100)), 1);
  server->send("PUT", base + "/items/order", {{"itemIds", {ids[1], ids[0]}}}, worship);
  expect_changes(stream, id, 2, "reorder");
  server->send("PATCH", base + "/items/" + ids[0], {{"playClips", {{{"startSec", 5}}}}}, worship);
  expect_changes(stream, id, 3, "clips");
  server->call({"DELETE", base + "/items/" + ids[0], "", worship});
  expect_changes(stream, id, 4, "removal");
  // Nothing changed: no event.
  add(base, {{"items", {{{"videoId", kB}, {"title", "B"}}}}});
  expect_changes(stream, id, 4, "duplicate addition");
  server->send("PUT", base + "/items/order", {{"itemIds", {ids[1]}}}, worship);
  expect_changes(stream, id, 4, "same order");

  // Opening or inviting creates the list once; after that they change nothing.
  const auto other = create_bulletin();
  const std::string other_base = "/v1/bulletins/" + other + "/worship-playlist";
  EventStream other_stream(server->base_url(),
                           "/v1/bulletins/" + other + "/events?access_token=" + admin);
  ASSERT_TRUE(other_stream.wait_for("retry:"));
  ASSERT_EQ(server->send("POST", other_base + "/open", Json::object(), worship).status, 200);
  expect_changes(other_stream, other, 1, "open creating the list");
  server->send("POST", other_base + "/open", Json::object(), worship);
  server->send("POST", other_base + "/invite", {{"userIds", Json::array()}}, admin);
  expect_changes(other_stream, other, 1, "open and invite of an existing list");
}

TEST_F(WorshipHttp, InvitationLinkOpensExactlyOnePlaylistWithoutSignIn) {
  const auto id = create_bulletin();
  const auto other = create_bulletin();
  const std::string base = "/v1/bulletins/" + id + "/worship-playlist";
  const auto members = server->get("/v1/bulletins/worship-team-members", admin).json()["members"];
  const std::string invitee = members[0]["id"];
  const std::string invitee_email = members[0]["email"];

  auto r = server->send("POST", base + "/invite", {{"userIds", {invitee}}}, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string url = r.json()["inviteUrl"];
  EXPECT_EQ(r.json()["emailedCount"], 1);
  EXPECT_FALSE(r.json().contains("emailError"));
  EXPECT_EQ(r.json()["playlist"]["id"], server->get(base, admin).json()["playlist"]["id"]);
  const auto at = url.find("/invite/worship-songs?invite=");
  ASSERT_NE(at, std::string::npos) << url;
  const std::string token = url.substr(at + 29);
  // The mail carries the link, to the member's address.
  bool mailed = false;
  for (const auto& f : std::filesystem::directory_iterator(server->mail_dir())) {
    std::ifstream in(f.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    mailed |= text.find(url) != std::string::npos && text.find(invitee_email) != std::string::npos;
  }
  EXPECT_TRUE(mailed);
  // Sent again while valid: the same link.
  EXPECT_EQ(server->send("POST", base + "/invite", {{"userIds", Json::array()}}, admin)
                .json()["inviteUrl"],
            url);

  const std::string inv = "/v1/playlists/invite/" + token;
  EventStream stream(server->base_url(), "/v1/bulletins/" + id + "/events?access_token=" + admin);
  ASSERT_EQ(stream.count("retry:", 1), 1);
  // A stale bearer the page still sends is ignored.
  r = server->call(
      {"POST", inv + "/items", R"({"url":"https://youtu.be/)" + kC + R"("})", "stale-token"});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["addedCount"], 1);
  EXPECT_EQ(r.json()["bulletin"]["id"], id);
  EXPECT_FALSE(r.json()["playlist"]["title"].get<std::string>().empty());
  EXPECT_EQ(stream.count("playlist_updated", 1), 1);
  const std::string item = r.json()["items"][0]["id"];
  EXPECT_EQ(server
                ->call({"PATCH", inv + "/items/" + item,
                        R"({"playClips":[{"startSec":1,"endSec":9}]})", ""})
                .status,
            200);
  EXPECT_EQ(server->call({"PUT", inv + "/items/order", R"({"itemIds":["x"]})", ""}).error(),
            "invalid_order");
  r = server->get(inv + "/youtube/search?q=Grace&limit=15");
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["results"][0]["videoId"], kA);

  // Another bulletin's token cannot reach this list's items; forged tokens open nothing.
  const auto other_url = server
                             ->send("POST", "/v1/bulletins/" + other + "/worship-playlist/invite",
                                    {{"userIds", Json::array()}}, admin)
                             .json()["inviteUrl"]
                             .get<std::string>();
  const std::string other_inv =
      "/v1/playlists/invite/" + other_url.substr(other_url.find("invite=") + 7);
  EXPECT_EQ(server->call({"DELETE", other_inv + "/items/" + item, "", ""}).status, 404);
  EXPECT_EQ(server->get(other_inv).json()["items"], Json::array());
  for (const std::string& forged :
       {token.substr(0, token.size() - 2) + "AA", token.substr(0, token.find('.')),
        std::string("nonsense"),
        other_url.substr(other_url.find("invite=") + 7, 36) + token.substr(token.find('.'))}) {
    r = server->get("/v1/playlists/invite/" + forged);
    EXPECT_EQ(r.status, 404) << forged;
    EXPECT_EQ(r.error(), "invalid_invite_token");
  }
  EXPECT_EQ(server->call({"DELETE", inv + "/items/" + item, "", ""}).status, 200);

  // The bulletin goes: so does what its link opens.
  ASSERT_EQ(server->call({"DELETE", "/v1/bulletins/" + id, "", admin}).status, 200);
  EXPECT_EQ(server->get(inv).error(), "invalid_invite_token");
}

TEST(WorshipWithoutKey, ALinkAddsTheSongUnderItsIdAndSearchSaysItNeedsAKey) {
  // A fresh install: no key for the video service.
  TestServer server;
  server.start();
  const auto admin = server.admin_token();
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2031-04-06"}}, admin);
  const std::string base =
      "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>() + "/worship-playlist";
  auto r = server.send("POST", base + "/items", {{"url", "https://youtu.be/" + kA}}, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["addedCount"], 1);
  EXPECT_EQ(r.json()["items"][0]["title"], kA);
  // A whole list can only be read with the key.
  r = server.send("POST", base + "/items",
                  {{"url", "https://www.youtube.com/playlist?list=PLpublic0001"}}, admin);
  EXPECT_EQ(r.error(), "youtube_not_configured");
  EXPECT_EQ(server.get("/v1/youtube/search?q=grace", admin).error(), "youtube_not_configured");
}

TEST(WorshipMail, AFailedMailStillAnswersTheLinkAndSaysWhy) {
  // SMTP on a port where nothing listens: every send fails.
  FakeVideoService fake;
  auto args = fake.server_args();
  args.insert(args.end(), {"--smtp-url", "smtp://127.0.0.1:" + std::to_string(free_port()),
                           "--mail-from", "office@example.org"});
  TestServer server(args);
  server.start();
  const auto admin = server.admin_token();
  server.token_for("worship_team");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2031-03-01"}}, admin);
  const std::string id = created.json()["bulletin"]["id"];
  const auto members = server.get("/v1/bulletins/worship-team-members", admin).json()["members"];
  const auto r = server.send("POST", "/v1/bulletins/" + id + "/worship-playlist/invite",
                             {{"userIds", {members[0]["id"]}}}, admin);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["emailedCount"], 0);
  EXPECT_EQ(r.json()["emailError"], "email_send_failed");
  EXPECT_NE(r.json()["inviteUrl"].get<std::string>().find("invite="), std::string::npos);
}

}  // namespace
