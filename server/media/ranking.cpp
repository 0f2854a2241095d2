#include "media/ranking.h"

#include <algorithm>
#include <sstream>

#include "core/json.h"

namespace pelorin::server::media {
namespace {

bool title_matches(const std::string& lower_title, const std::string& query) {
  std::istringstream words(to_lower_ascii(query));
  std::string w;
  bool any = false;
  while (words >> w) {
    if (lower_title.find(w) == std::string::npos) return false;
    any = true;
  }
  return any;
}

}  // namespace

std::vector<VideoResult> rank_songs(std::vector<AdditionCount> added,
                                    const std::vector<std::string>& searches, std::size_t limit) {
  struct Scored {
    long long score;
    AdditionCount* a;
  };
  std::vector<Scored> scored;
  for (auto& a : added) {
    const auto title = to_lower_ascii(a.video.title);
    long long score = a.count * 3;
    for (const auto& q : searches) score += title_matches(title, q) ? 1 : 0;
    scored.push_back({score, &a});
  }
  std::sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    if (x.score != y.score) return x.score > y.score;
    if (x.a->last_ms != y.a->last_ms) return x.a->last_ms > y.a->last_ms;
    return x.a->video.title < y.a->video.title;
  });
  std::vector<VideoResult> out;
  for (const auto& s : scored) {
    if (out.size() >= limit) break;
    out.push_back(s.a->video);
  }
  return out;
}

}  // namespace pelorin::server::media
