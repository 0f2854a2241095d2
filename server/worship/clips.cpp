#include "worship/clips.h"

#include <cmath>

namespace pelorin::server::worship {
namespace {

constexpr std::size_t kMaxLabel = 120;

std::optional<long long> whole_seconds(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e12)
      return static_cast<long long>(d);
  }
  return std::nullopt;
}

}  // namespace

Result<Json> normalise_clips(const Json& value, std::optional<double> duration_s) {
  if (value.is_null()) return Json(nullptr);
  if (!value.is_array()) return Err::play_clips_invalid;
  if (value.size() > kMaxClips) return Err::play_clips_too_many;
  Json out = Json::array();
  for (const auto& clip : value) {
    if (!clip.is_object() || !clip.contains("startSec")) return Err::play_clips_invalid;
    const auto start = whole_seconds(clip["startSec"]);
    if (!start || *start < 0) return Err::play_clips_invalid;
    Json c{{"startSec", *start}, {"endSec", nullptr}, {"label", nullptr}};
    if (const auto it = clip.find("endSec"); it != clip.end() && !it->is_null()) {
      const auto end = whole_seconds(*it);
      if (!end) return Err::play_clips_invalid;
      if (*end <= *start) return Err::play_clip_range_invalid;
      c["endSec"] = *end;
    }
    if (duration_s && *duration_s > 0) {
      // The player counts whole seconds; a clip may end at the last one begun.
      const double limit = std::ceil(*duration_s);
      if (*start >= limit || (c["endSec"].is_number() && c["endSec"].get<long long>() > limit))
        return Err::play_clip_exceeds_duration;
    }
    if (const auto it = clip.find("label"); it != clip.end() && !it->is_null()) {
      if (!it->is_string()) return Err::play_clips_invalid;
      std::string label = clean_text(trim(it->get<std::string>()));
      if (label.size() > kMaxLabel) label.resize(kMaxLabel);
      c["label"] = clean_text(label);  // a cut may split a character
    }
    if (const auto it = clip.find("enabled"); it != clip.end() && !it->is_null()) {
      if (!it->is_boolean()) return Err::play_clips_invalid;
      if (!it->get<bool>()) c["enabled"] = false;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pelorin::server::worship
