// Play clips as the clip editor sends them: what is stored, and what is refused.
#include "worship/clips.h"

#include <gtest/gtest.h>

using namespace pelorin::server;
using namespace pelorin::server::worship;

TEST(Clips, NormalisedForStorage) {
  const auto out = normalise_clips(Json::parse(R"([
      {"startSec": 0, "endSec": 60, "label": "  Verse  "},
      {"startSec": 90.0, "endSec": null, "enabled": true, "extra": 1},
      {"startSec": 120, "endSec": 150, "label": null, "enabled": false}])"),
                                   std::nullopt);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, Json::parse(R"([
      {"startSec": 0, "endSec": 60, "label": "Verse"},
      {"startSec": 90, "endSec": null, "label": null},
      {"startSec": 120, "endSec": 150, "label": null, "enabled": false}])"));
  EXPECT_TRUE(normalise_clips(nullptr, std::nullopt)->is_null());
  EXPECT_EQ(*normalise_clips(Json::array(), std::nullopt), Json::array());
}

TEST(Clips, RefusedWithTheCodeTheEditorShows) {
  const struct {
    const char* body;
    std::optional<double> duration;
    Err expected;
  } cases[] = {
      {R"({"startSec": 0})", std::nullopt, Err::play_clips_invalid},
      {R"([{"endSec": 5}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": -1}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": 1.5}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": "3"}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": 3, "label": 7}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": 3, "enabled": "no"}])", std::nullopt, Err::play_clips_invalid},
      {R"([{"startSec": 30, "endSec": 30}])", std::nullopt, Err::play_clip_range_invalid},
      {R"([{"startSec": 30, "endSec": 20}])", std::nullopt, Err::play_clip_range_invalid},
      {R"([{"startSec": 200}])", 200.0, Err::play_clip_exceeds_duration},
      {R"([{"startSec": 10, "endSec": 202}])", 200.4, Err::play_clip_exceeds_duration},
  };
  for (const auto& c : cases) {
    const auto r = normalise_clips(Json::parse(c.body), c.duration);
    ASSERT_FALSE(r) << c.body;
    EXPECT_EQ(r.error(), c.expected) << c.body;
  }
  // The last second begun still counts as inside the video.
  EXPECT_TRUE(normalise_clips(Json::parse(R"([{"startSec": 10, "endSec": 201}])"), 200.4));
}

TEST(Clips, AtMostForty) {
  Json forty = Json::array();
  for (int i = 0; i < 40; ++i) forty.push_back({{"startSec", i}});
  EXPECT_TRUE(normalise_clips(forty, std::nullopt));
  forty.push_back({{"startSec", 41}});
  EXPECT_EQ(normalise_clips(forty, std::nullopt).error(), Err::play_clips_too_many);
}
