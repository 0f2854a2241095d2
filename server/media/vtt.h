#pragma once
// Captions as the downloader writes them (WebVTT) turned into timed lines.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace pelorin::server::media {

struct Cue {
  double start = 0;  // seconds
  double end = 0;
  std::string text;
  bool operator==(const Cue&) const = default;
};

// Cues in time order. Markup (<c>, <i>, inline times) is dropped, entities
// decoded, the lines of one cue joined with a space; automatic captions repeat
// each line as it scrolls, so a cue repeating the text of the one before it
// only extends that one.
std::vector<Cue> parse_vtt(std::string_view text);

Json cues_json(const std::vector<Cue>& cues);

}  // namespace pelorin::server::media
