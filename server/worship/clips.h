#pragma once
// Play clips of a playlist item: the parts of a video that are played.
#include <optional>

#include "core/error.h"
#include "core/json.h"

namespace pelorin::server::worship {

inline constexpr std::size_t kMaxClips = 40;

// The clips to store for `value` (an array, or null to remove them all):
// `startSec` whole seconds ≥ 0, `endSec` > `startSec` or null (to the end),
// `label` text or null, `enabled` kept only as false. `duration_s`, when
// known, bounds both ends. Unknown members are dropped.
Result<Json> normalise_clips(const Json& value, std::optional<double> duration_s);

}  // namespace pelorin::server::worship
