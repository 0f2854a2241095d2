#pragma once
// The change stamp of a bulletin. Clients compare it by string equality and
// also parse it as a time, so it is always written the same way (iso_ms: UTC
// with milliseconds) and it is the same text in the record, the list, the
// version answer and the events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::bulletins {

// Milliseconds since the epoch of a stamp written by iso_ms; nullopt otherwise.
std::optional<std::int64_t> parse_stamp(std::string_view text);

// The stamp for the next change of a record last stamped `previous`: `now`,
// or one millisecond after `previous` when the clock has not moved past it
// (two writes in one millisecond, or a clock stepped back), so the stamps of
// one bulletin strictly increase.
std::string next_stamp(std::string_view previous, std::int64_t now_ms);

}  // namespace pelorin::server::bulletins
