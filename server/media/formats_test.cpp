// The pure parts of the gateway: links people paste, the video service's
// answers and failures, captions, and the recommendation order.
#include <gtest/gtest.h>

#include "media/data_api.h"
#include "media/links.h"
#include "media/ranking.h"
#include "media/vtt.h"

using namespace pelorin::server;
using namespace pelorin::server::media;

TEST(VideoLinks, VideoIdsFromEveryFormOfLink) {
  const struct {
    const char* text;
    const char* id;  // "" = none
  } cases[] = {
      {"dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"  dQw4w9WgXcQ \n", "dQw4w9WgXcQ"},
      {"dQw4w9WgXcQx", ""},  // 12 id characters: read as a link, which fails
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42", "dQw4w9WgXcQ"},
      {"youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"HTTP://M.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://music.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1234567890", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXcQ?si=abc", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXc", ""},  // 10 characters
      {"https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/embed/dQw4w9WgXcQ?start=3", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://www.youtube.com/embed/dQw4w9WgXcQ?v=nope", "dQw4w9WgXcQ"},  // v not an id
      {"https://evil.example/watch?v=dQw4w9WgXcQ", ""},
      {"https://youtube.com.evil.example/watch?v=dQw4w9WgXcQ", ""},
      {"https://user@youtube.com/watch?v=dQw4w9WgXcQ", ""},
      {"ftp://youtube.com/watch?v=dQw4w9WgXcQ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto id = parse_video_id(c.text);
    EXPECT_EQ(id.value_or(""), c.id) << c.text;
  }
}

TEST(VideoLinks, PlaylistLinksAddTheWholeList) {
  auto l = parse_link("https://www.youtube.com/playlist?list=PLx0sYbCqOb8TBPRdmBHs5Iftvv9TPboYG");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->kind, VideoLink::Kind::playlist);
  EXPECT_EQ(l->id, "PLx0sYbCqOb8TBPRdmBHs5Iftvv9TPboYG");
  // A watch link inside a list adds the song that was playing.
  l = parse_link("https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLx0sYbCqOb8TBPRdmBHs5I");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->kind, VideoLink::Kind::video);
  EXPECT_FALSE(parse_link("https://www.youtube.com/playlist?list=short"));
  EXPECT_FALSE(parse_link("https://www.youtube.com/playlist?list=PL%22%3E%3Cscript"));
  EXPECT_FALSE(parse_link("not a link at all"));
}

TEST(DataApi, Iso8601Durations) {
  const struct {
    const char* text;
    double seconds;  // -1 = not a duration
  } cases[] = {{"PT4M13S", 253}, {"PT1H", 3600}, {"P1DT2H3M4S", 93784},
               {"PT0.5S", 0.5},  {"PT0S", 0},    {"P0D", 0},
               {"PT", -1},       {"P1M", -1},    {"4M13S", -1},
               {"PTXS", -1},     {"PT5", -1},    {"", -1}};
  for (const auto& c : cases) {
    const auto d = iso8601_duration_s(c.text);
    EXPECT_EQ(d.value_or(-1), c.seconds) << c.text;
  }
}

TEST(DataApi, ReadsAnswersAndSkipsWhatIsNotAVideo) {
  const auto search = read_search(Json::parse(R"({
    "nextPageToken": "CAUQAA",
    "items": [
      {"id": {"kind": "youtube#video", "videoId": "aaaaaaaaaaa"},
       "snippet": {"title": "Amazing Grace", "channelTitle": "Choir",
                   "thumbnails": {"medium": {"url": "https://i.ytimg.com/vi/aaaaaaaaaaa/mqdefault.jpg"}}}},
      {"id": {"kind": "youtube#channel", "channelId": "UC1"}, "snippet": {"title": "A channel"}}
    ]})"),
                                  Err::youtube_search_failed);
  ASSERT_TRUE(search);
  ASSERT_EQ(search->results.size(), 1u);
  EXPECT_EQ(search->results[0].title, "Amazing Grace");
  EXPECT_EQ(search->next_page_token, "CAUQAA");

  const auto videos = read_videos(
      Json::parse(
          R"({"items":[{"id":"aaaaaaaaaaa","snippet":{"title":"T"},"contentDetails":{"duration":"PT3M"}}]})"),
      Err::youtube_import_failed);
  ASSERT_TRUE(videos);
  EXPECT_EQ(videos->at(0).duration_s, 180);

  // Garbage in the right place is a failure, not an empty list.
  EXPECT_EQ(read_search(Json::parse(R"({"items": 5})"), Err::youtube_search_failed).error(),
            Err::youtube_search_failed);
  EXPECT_EQ(read_search(Json::parse("[]"), Err::youtube_search_failed).error(),
            Err::youtube_search_failed);
}

TEST(DataApi, FailuresMapToOurCodes) {
  const auto body = [](const char* reason) {
    return std::string(R"({"error":{"code":403,"errors":[{"reason":")") + reason + R"("}]}})";
  };
  const struct {
    long status;
    std::string body;
    Err expected;
  } cases[] = {
      {403, body("quotaExceeded"), Err::youtube_quota_exceeded},
      {403, body("rateLimitExceeded"), Err::youtube_rate_limited},
      {429, "", Err::youtube_rate_limited},
      {403, body("accessNotConfigured"), Err::youtube_api_not_enabled},
      {400, body("keyInvalid"), Err::youtube_not_configured},
      {403, body("insufficientPermissions"), Err::youtube_insufficient_permissions},
      {403, body("youtubeSignupRequired"), Err::youtube_channel_required},
      {404, body("playlistNotFound"), Err::youtube_playlist_empty},
      {401, body("authError"), Err::youtube_token_refresh_failed},
      {500, "<html>oops</html>", Err::youtube_search_failed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data_api_error(c.status, c.body, Err::youtube_search_failed), c.expected) << c.body;
}

TEST(Captions, VttBecomesTimedLines) {
  const auto cues = parse_vtt(
      "WEBVTT\nKind: captions\nLanguage: en\n\n"
      "NOTE a comment\n\n"
      "00:00:12.000 --> 00:00:14.500 align:start position:0%\n"
      "<c>Amazing</c> grace &amp; <00:00:13.000><c>love</c>\n\n"
      "2\r\n00:00:01.000 --> 00:00:03.000\r\nHow sweet\r\nthe sound\r\n\r\n"
      "00:00:14.500 --> 00:00:16.000\nAmazing grace & love\n\n"
      "00:00:20.000 --> 00:00:19.000\nbackwards\n\n"
      "01:00.000 --> 01:02.250\nshort form\n");
  const std::vector<Cue> expected = {
      {1, 3, "How sweet the sound"}, {12, 16, "Amazing grace & love"}, {60, 62.25, "short form"}};
  EXPECT_EQ(cues, expected);
  EXPECT_TRUE(parse_vtt("").empty());
  EXPECT_TRUE(parse_vtt("garbage --> more garbage\ntext").empty());
}

TEST(Ranking, AdditionsFirstThenSearchesThenRecency) {
  std::vector<AdditionCount> added = {
      {{"aaaaaaaaaaa", "Amazing Grace", "", ""}, 1, 100},
      {{"bbbbbbbbbbb", "How Great Thou Art", "", ""}, 2, 50},
      {{"ccccccccccc", "Be Thou My Vision", "", ""}, 1, 200},
  };
  // "amazing grace" searched 4 times: 3 + 4 = 7 beats 2 additions (6).
  const std::vector<std::string> searches = {"amazing grace", "Amazing  GRACE", "grace amazing",
                                             "amazing grace", "unrelated"};
  const auto ranked = rank_songs(added, searches, 10);
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].video_id, "aaaaaaaaaaa");
  EXPECT_EQ(ranked[1].video_id, "bbbbbbbbbbb");
  EXPECT_EQ(ranked[2].video_id, "ccccccccccc");
  // Equal scores: the latest addition first; the limit cuts.
  const auto two = rank_songs(added, {}, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].video_id, "bbbbbbbbbbb");
  EXPECT_EQ(two[1].video_id, "ccccccccccc");
}
