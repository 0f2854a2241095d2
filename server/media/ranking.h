#pragma once
// Recommendations before a search: what this church added to its playlists,
// helped by what it searched for. No call to the video service.
#include <string>
#include <vector>

#include "media/repo.h"

namespace pelorin::server::media {

// The `limit` best of `added`: each addition counts 3, each search whose words
// all appear in the title counts 1; ties go to the most recently added, then
// the title.
std::vector<VideoResult> rank_songs(std::vector<AdditionCount> added,
                                    const std::vector<std::string>& searches, std::size_t limit);

}  // namespace pelorin::server::media
