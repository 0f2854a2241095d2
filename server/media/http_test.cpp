// The video-service gateway over real HTTP against the real binary and a fake
// video service on loopback; stand-in downloader and ffmpeg first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "media/fake_video_service.h"
#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

const std::string kA = "aaaaaaaaaaa", kB = "bbbbbbbbbbb";

void write_script(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p) << text;
  ::chmod(p.c_str(), 0755);
}

// A downloader of ours that does what the real one does with the arguments we
// give it: -o names the output, --skip-download asks for captions. The video
// id decides the outcome. The hanging ids hang on their first run only, in a
// child of their own whose id they leave in `sleeper-<id>`.
std::filesystem::path stand_in_tools() {
  const auto dir = make_temp_dir("pelorin-tools");
  write_script(dir / "yt-dlp", R"SH(#!/bin/sh
out=""; captions=""; url=""
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift ;;
    --skip-download) captions=1 ;;
    *) url="$1" ;;
  esac
  shift
done
case "$url" in
  *fffffffffff) echo "ERROR: [youtube] fffffffffff: Sign in to confirm you're not a bot" >&2; exit 1 ;;
  *hhhhhhhhhhh|*kkkkkkkkkkk|*ccccccccccc)
    id=${url##*=}; here=$(dirname "$0")
    if [ ! -e "$here/ran-$id" ]; then
      touch "$here/ran-$id"
      sleep 30 &
      echo $! > "$here/sleeper-$id"
      wait
    fi ;;
esac
if [ -n "$captions" ]; then
  printf 'WEBVTT\n\n00:00:01.000 --> 00:00:02.500\nAmazing &amp; grace\n' > "$out.en.vtt"
  exit 0
fi
printf 'ID3 fake mp3 of %s' "$url" > "$(echo "$out" | sed 's/%(ext)s/mp3/')"
)SH");
  write_script(dir / "ffmpeg", "#!/bin/sh\nexit 0\n");
  return dir;
}

class MediaHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake = new FakeVideoService();
    fake->videos = {{kA, "Amazing Grace"}, {kB, "How Great Thou Art"}};
    for (int i = 0; i < 30; ++i) {
      char id[12];
      std::snprintf(id, sizeof id, "song%07d", i);
      fake->videos[id] = "Hymn number " + std::to_string(i);
    }
    fake->playlists = {{"PLprivate001", {kA, kB}}};
    tools = new std::filesystem::path(stand_in_tools());
    // The child inherits these: the tools first on PATH, the sign-in secret
    // from the environment only.
    ::setenv("PATH", (tools->string() + ":" + std::getenv("PATH")).c_str(), 1);
    ::setenv("PELORIN_YOUTUBE_OAUTH_CLIENT_SECRET", "secret-1", 1);
    server = new TestServer(fake->server_args());
    server->start();
    admin = server->admin_token();
    worship = server->token_for("worship_team");
    member = server->token_for("member");
    vip = server->token_for("vip");
  }
  static void TearDownTestSuite() {
    delete server;
    delete fake;
    std::filesystem::remove_all(*tools);
    delete tools;
    ::unsetenv("PELORIN_YOUTUBE_OAUTH_CLIENT_SECRET");
  }

  // Polls the audio state until it leaves pending/processing.
  static Json settled_audio(const std::string& video) { return settled_audio(*server, vip, video); }
  static Json settled_audio(const TestServer& s, const std::string& token,
                            const std::string& video) {
    Json state;
    for (int i = 0; i < 200; ++i) {
      state = s.get("/v1/youtube/videos/" + video + "/audio", token).json();
      if (state["status"] != "pending" && state["status"] != "processing") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return state;
  }

  // The hanging downloader's own child, once it runs.
  static pid_t sleeper_of(const std::string& video) {
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(*tools / ("sleeper-" + video));
      pid_t pid = 0;
      if (in >> pid) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }
  // Gone or a zombie waiting to be reaped: either way no longer running.
  static bool ended(pid_t pid) {
    for (int i = 0; i < 40; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) return true;
      if (line.substr(line.rfind(')') + 2, 1) == "Z") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static FakeVideoService* fake;
  static TestServer* server;
  static std::filesystem::path* tools;
  static std::string admin, worship, member, vip;
};
FakeVideoService* MediaHttp::fake = nullptr;
TestServer* MediaHttp::server = nullptr;
std::filesystem::path* MediaHttp::tools = nullptr;
std::string MediaHttp::admin, MediaHttp::worship, MediaHttp::member, MediaHttp::vip;

TEST_F(MediaHttp, SearchPagesWithTheServerKeyAndServesRepeatsFromTheCache) {
  auto r = server->get("/v1/youtube/search?q=Hymn&limit=15", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  const Json first = r.json();
  EXPECT_EQ(first["results"].size(), 15u);
  EXPECT_EQ(first["hasMore"], true);
  EXPECT_EQ(first["nextOffset"], 15);
  EXPECT_TRUE(first["results"][0].contains("channelTitle"));
  ASSERT_TRUE(first["nextPageToken"].is_string());
  // The key goes upstream, never back to the client.
  EXPECT_NE(fake->requests().back().find("key=test-key"), std::string::npos);
  EXPECT_EQ(r.body.find("test-key"), std::string::npos);

  r = server->get(
      "/v1/youtube/search?q=Hymn&limit=15&pageToken=" + first["nextPageToken"].get<std::string>(),
      worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["results"].size(), 15u);
  EXPECT_EQ(r.json()["hasMore"], false);
  EXPECT_TRUE(r.json()["nextPageToken"].is_null());

  const int upstream = fake->count("/youtube/v3/search");
  EXPECT_EQ(server->get("/v1/youtube/search?q=%20Hymn%20&limit=15", worship).json(), first);
  EXPECT_EQ(fake->count("/youtube/v3/search"), upstream);

  r = server->get("/v1/youtube/search?q=%20&limit=15", worship);
  EXPECT_EQ(r.json()["results"], Json::array());
  EXPECT_EQ(server->get("/v1/youtube/search?q=Hymn", member).error(), "search_forbidden");
  EXPECT_EQ(server->get("/v1/youtube/search?q=Hymn").status, 401);
}

TEST_F(MediaHttp, RecommendationsComeFromOurOwnAdditionsAndSearches) {
  auto r = server->get("/v1/youtube/trending?limit=10", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  const auto created =
      server->send("POST", "/v1/bulletins", {{"serviceDate", "2032-01-04"}}, admin);
  const std::string base =
      "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>() + "/worship-playlist";
  server->send("POST", base + "/items",
               {{"items",
                 {{{"videoId", kB}, {"title", "How Great Thou Art"}},
                  {{"videoId", kA}, {"title", "Amazing Grace"}}}}},
               worship);
  EXPECT_EQ(
      server->send("POST", "/v1/youtube/searches", {{"query", " amazing grace "}}, worship).status,
      200);
  r = server->get("/v1/youtube/trending?limit=10", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["scope"], "today");
  ASSERT_GE(r.json()["songs"].size(), 2u);
  EXPECT_EQ(r.json()["songs"][0]["videoId"], kA);  // added as often, and searched for
  EXPECT_EQ(server->get("/v1/youtube/trending", member).error(), "search_forbidden");
}

TEST_F(MediaHttp, ThumbnailsAndDurationsNeedNoSignInAndAreFetchedOnce) {
  const std::string path = "/v1/youtube/thumbnails/" + kA + "?quality=mqdefault";
  auto r = server->call({"GET", path, "", "stale-bearer"});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("content-type"), "image/jpeg");
  EXPECT_EQ(r.body.substr(0, 3), "\xFF\xD8\xFF");
  const int fetched = fake->count("/vi/" + kA + "/mqdefault.jpg");
  EXPECT_EQ(server->get(path).body, r.body);
  EXPECT_EQ(fake->count("/vi/" + kA + "/mqdefault.jpg"), fetched);
  // A quality the image host lacks is an error, so the page tries the next.
  EXPECT_EQ(server->get("/v1/youtube/thumbnails/" + kA + "?quality=maxresdefault").status, 404);
  EXPECT_EQ(server->get("/v1/youtube/thumbnails/" + kA + "?quality=huge").status, 400);
  EXPECT_NE(server->get("/v1/youtube/thumbnails/..%2F..%2Fetc?quality=default").status, 200);

  r = server->get("/v1/youtube/videos/" + kB + "/duration");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["durationSeconds"], 253);
  EXPECT_EQ(server->get("/v1/youtube/videos/zzzzzzzzzzz/duration").error(),
            "youtube_video_not_found");
}

TEST_F(MediaHttp, AudioIsExtractedOnceCachedAsABlobAndRestartedAfterFailure) {
  const std::string audio = "/v1/youtube/videos/" + kA + "/audio";
  auto r = server->get(audio, vip);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["status"], "none");
  EXPECT_EQ(server->send("POST", audio + "/stream-url", Json::object(), vip).error(),
            "audio_not_ready");
  EXPECT_EQ(server->get(audio, member).error(), "vip_forbidden");

  r = server->send("POST", audio + "/extract", {{"title", "Doxology"}}, vip);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.json()["status"] == "pending" || r.json()["status"] == "processing" ||
              r.json()["status"] == "ready");
  const Json state = settled_audio(kA);
  ASSERT_EQ(state["status"], "ready") << state.dump();
  // Idempotent once ready: no second run.
  EXPECT_EQ(server->send("POST", audio + "/extract", {{"title", "Doxology"}}, vip).json()["blobId"],
            state["blobId"]);
  r = server->send("POST", audio + "/stream-url", Json::object(), vip);
  ASSERT_EQ(r.status, 200) << r.body;
  const auto mp3 = server->get(r.json()["url"], admin);
  EXPECT_EQ(mp3.status, 200);
  EXPECT_EQ(mp3.body.rfind("ID3 fake mp3", 0), 0u) << mp3.body;

  // The downloader refuses: failed with the reason; asking again starts over.
  const std::string refused = "/v1/youtube/videos/fffffffffff/audio";
  server->send("POST", refused + "/extract", {{"title", "Doxology"}}, vip);
  const Json failed = settled_audio("fffffffffff");
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_EQ(failed["error"], "youtube_download_forbidden");
  r = server->send("POST", refused + "/extract", {{"title", "Doxology"}}, vip);
  EXPECT_NE(r.json()["status"], "failed") << r.body;
  EXPECT_EQ(
      server->send("POST", "/v1/youtube/videos/bad/audio/extract", Json::object(), vip).error(),
      "invalid_video_id");
}

TEST_F(MediaHttp, AnExtractionPastItsTimeLimitIsKilledWithItsChildrenAndStartsAgain) {
  auto args = fake->server_args();
  args.insert(args.end(), {"--audio-extract-timeout", "2"});
  TestServer limited(args);
  limited.start();
  const auto token = limited.token_for("vip");
  const std::string audio = "/v1/youtube/videos/hhhhhhhhhhh/audio";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(limited.send("POST", audio + "/extract", {{"title", "Doxology"}}, token).status, 200);
  const pid_t sleeper = sleeper_of("hhhhhhhhhhh");
  ASSERT_GT(sleeper, 0);
  const Json state = settled_audio(limited, token, "hhhhhhhhhhh");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(state["status"], "failed") << state.dump();
  EXPECT_EQ(state["error"], "audio_extract_failed");
  EXPECT_GE(took, std::chrono::seconds(2));  // not before its limit
  EXPECT_TRUE(ended(sleeper)) << "the downloader's child outlived the time limit";

  const auto again = limited.send("POST", audio + "/extract", {{"title", "Doxology"}}, token);
  EXPECT_NE(again.json()["status"], "failed") << again.body;
  EXPECT_EQ(settled_audio(limited, token, "hhhhhhhhhhh")["status"], "ready");
}

// A run cut off by the service going away must not read "processing" for good.
TEST_F(MediaHttp, AnExtractionCutOffByAStopOrACrashStartsAgainAfterTheRestart) {
  struct Case {
    const char* video;
    bool crash;
    const char* limit;
  };
  // Stopping records the run as failed itself (a long limit shows it is not
  // waited out); after a crash the next start finds the run nobody owns (on
  // PostgreSQL once its time limit has passed, as another instance may own it).
  for (const auto& c : {Case{"kkkkkkkkkkk", false, "20"}, Case{"ccccccccccc", true, "2"}}) {
    SCOPED_TRACE(c.video);
    auto args = fake->server_args();
    args.insert(args.end(), {"--audio-extract-timeout", c.limit});
    TestServer s(args);
    s.start();
    const auto token = s.token_for("vip");
    const std::string audio = std::string("/v1/youtube/videos/") + c.video + "/audio";
    ASSERT_EQ(s.send("POST", audio + "/extract", {{"title", "Doxology"}}, token).status, 200);
    const pid_t sleeper = sleeper_of(c.video);
    ASSERT_GT(sleeper, 0);
    EXPECT_EQ(s.get(audio, token).json()["status"], "processing");

    const auto stop_started = std::chrono::steady_clock::now();
    if (c.crash) {
      s.kill_hard();
    } else {
      // The fixture kills a service that has not ended 5 s after SIGTERM.
      s.stop();
      EXPECT_LT(std::chrono::steady_clock::now() - stop_started, std::chrono::milliseconds(4500));
      EXPECT_TRUE(ended(sleeper));
    }
    s.start();
    Json state;
    for (int i = 0; i < 200; ++i) {
      state = s.get(audio, token).json();
      if (state["status"] != "processing") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(state["status"], "failed") << state.dump();
    EXPECT_EQ(state["error"], "audio_extract_failed");

    const auto again = s.send("POST", audio + "/extract", {{"title", "Doxology"}}, token);
    EXPECT_NE(again.json()["status"], "processing") << again.body;
    EXPECT_EQ(settled_audio(s, token, c.video)["status"], "ready");
  }
}

TEST_F(MediaHttp, CaptionsBecomeCues) {
  auto r = server->get("/v1/youtube/videos/" + kB + "/captions?subtitleLang=en", vip);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["cues"], Json::parse(R"([{"start":1.0,"end":2.5,"text":"Amazing & grace"}])"));
  EXPECT_EQ(server->get("/v1/youtube/videos/" + kB + "/captions?subtitleLang=en", member).error(),
            "vip_forbidden");
}

TEST_F(MediaHttp, SignInRoundTripLinksTheAccountAndImportsItsPrivateList) {
  auto r = server->get("/v1/youtube/oauth/status", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["configured"], true);
  EXPECT_EQ(r.json()["connected"], false);
  EXPECT_EQ(server->get("/v1/youtube/playlists", worship).error(), "youtube_not_connected");

  // Only our own origins may receive the browser afterwards.
  r = server->get(
      "/v1/youtube/oauth/start?returnHash=/bulletin&returnUrl=https%3A%2F%2Fevil.example", worship);
  EXPECT_EQ(r.status, 400) << r.body;
  r = server->get(
      "/v1/youtube/oauth/start?returnHash=/bulletin&returnUrl=pelorin%3A%2F%2Flocalhost", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string url = r.json()["url"];
  EXPECT_EQ(url.rfind(fake->base() + "/o/oauth2/auth?", 0), 0u) << url;
  EXPECT_EQ(url.find("secret-1"), std::string::npos);
  const auto s = url.find("&state=");
  ASSERT_NE(s, std::string::npos);
  const std::string state = url.substr(s + 7);

  r = server->get("/v1/youtube/oauth/callback?code=good&state=" + state);
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("location"),
            "pelorin://localhost/#/bulletin?youtube_oauth=connected&worship_youtube=1");
  // A state is good once.
  r = server->get("/v1/youtube/oauth/callback?code=good&state=" + state);
  EXPECT_NE(r.header("location").find("youtube_oauth=error&worship_youtube=1&reason=invalid_state"),
            std::string::npos);

  r = server->get("/v1/youtube/oauth/status", worship);
  EXPECT_EQ(r.json()["connected"], true);
  EXPECT_EQ(r.json()["dataApiReady"], true) << r.body;
  r = server->get("/v1/youtube/playlists", worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["playlists"][0]["id"], "PLprivate001");
  EXPECT_EQ(r.json()["playlists"][0]["itemCount"], 2);

  const auto created =
      server->send("POST", "/v1/bulletins", {{"serviceDate", "2032-02-01"}}, admin);
  const std::string base =
      "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>() + "/worship-playlist";
  r = server->send("POST", base + "/import-youtube", {{"youtubePlaylistId", "PLprivate001"}},
                   worship);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["addedCount"], 2);

  // A code the provider refuses.
  r = server->get(
      "/v1/youtube/oauth/start?returnUrl=pelorin%3A%2F%2Flocalhost&returnHash=/bulletin", worship);
  const std::string url2 = r.json()["url"];
  r = server->get("/v1/youtube/oauth/callback?code=bad&state=" +
                  url2.substr(url2.find("&state=") + 7));
  EXPECT_NE(r.header("location").find("reason=oauth_invalid_grant"), std::string::npos)
      << r.header("location");
  EXPECT_EQ(server->get("/v1/youtube/oauth/status", member).error(), "youtube_export_forbidden");
}

TEST_F(MediaHttp, PlayerPageIsFramedOnlyByOurOriginsAndSendsItsOrigin) {
  const auto r = server->get("/v1/youtube/player");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type").rfind("text/html", 0), 0u);
  EXPECT_EQ(r.header("referrer-policy"), "strict-origin-when-cross-origin");
  // The host and the interface this service serves itself, nobody else.
  EXPECT_NE(r.header("content-security-policy").find("frame-ancestors pelorin://localhost 'self';"),
            std::string::npos);
  EXPECT_NE(r.body.find(fake->base() + "/iframe_api"), std::string::npos);
  EXPECT_NE(r.body.find("e.origin !== location.origin && allowed.indexOf(e.origin)"),
            std::string::npos);
}

TEST_F(MediaHttp, AnUpstreamThatHangsBreaksOrSpendsItsQuotaLeavesTheServiceAnswering) {
  // Hanging: answered within the time limit with a clear code, while other
  // requests, gateway ones included, keep being answered.
  auto hanging = std::async(std::launch::async, [] {
    const auto start = std::chrono::steady_clock::now();
    const auto r = server->get("/v1/youtube/search?q=hang", worship);
    return std::make_pair(r, std::chrono::steady_clock::now() - start);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server->get("/v1/health").status, 200);
    EXPECT_EQ(server->get("/v1/youtube/thumbnails/" + kA + "?quality=default").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  const auto [hung, took] = hanging.get();
  EXPECT_EQ(hung.status, 504) << hung.body;
  EXPECT_EQ(hung.error(), "youtube_unavailable");
  EXPECT_LT(took, std::chrono::seconds(5));

  EXPECT_EQ(server->get("/v1/youtube/search?q=garbage", worship).error(), "youtube_search_failed");
  EXPECT_EQ(server->get("/v1/youtube/search?q=cut", worship).error(), "youtube_unavailable");
  // Quota spent upstream: refused, and later searches do not go out today.
  auto r = server->get("/v1/youtube/search?q=quota", worship);
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.error(), "youtube_quota_exceeded");
  const int upstream = fake->count("/youtube/v3/search");
  EXPECT_EQ(server->get("/v1/youtube/search?q=Amazing", worship).error(), "youtube_quota_exceeded");
  EXPECT_EQ(fake->count("/youtube/v3/search"), upstream);
  EXPECT_EQ(server->get("/v1/health").status, 200);
}

TEST(MediaSettings, NothingConfiguredAnswersTheNotConfiguredCodes) {
  FakeVideoService fake;  // present, and never called
  TestServer server({"--youtube-data-api-base", fake.base() + "/youtube/v3", "--youtube-image-base",
                     fake.base(), "--ytdlp", "/nonexistent/yt-dlp"});
  server.start();
  const auto staff = server.admin_token();
  EXPECT_EQ(server.get("/v1/youtube/search?q=x", staff).error(), "youtube_not_configured");
  EXPECT_EQ(
      server.get("/v1/youtube/oauth/start?returnUrl=pelorin%3A%2F%2Flocalhost", staff).error(),
      "youtube_oauth_not_configured");
  EXPECT_EQ(server.get("/v1/youtube/oauth/status", staff).json()["configured"], false);
  EXPECT_EQ(
      server.send("POST", "/v1/youtube/videos/aaaaaaaaaaa/audio/extract", Json::object(), staff)
          .error(),
      "ytdlp_not_installed");
  EXPECT_EQ(fake.requests().size(), 0u);
}

}  // namespace
