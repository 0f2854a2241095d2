#pragma once
// The bulletin record as stored: which members a write may set and how a
// value of the wrong shape is brought into shape. Writes are lenient on
// purpose: the workspace retries a refused automatic save forever, so a value
// it cannot use is coerced or cut, never refused.
#include <string>
#include <string_view>

#include "core/json.h"

namespace pelorin::server::bulletins {

// Who writes: the workspace (PATCH) or another part of the service, which may
// also set the members the service owns (invitation dates, playlist id).
enum class Writer { client, service };

// The storable members of `body`, coerced; everything else is dropped.
// A non-object body gives an empty object.
Json coerce_fields(const Json& body, Writer writer);

// True for a real calendar date written YYYY-MM-DD.
bool is_service_date(std::string_view text);

// Limits that apply to stored values (cut, not refused).
inline constexpr std::size_t kMaxCustomSlides = 80;
inline constexpr std::size_t kMaxCustomSlideIdLength = 80;
inline constexpr std::size_t kMaxAnchorLength = 200;
inline constexpr std::size_t kMaxCustomTitleLength = 80;
inline constexpr std::size_t kMaxCustomBodyLength = 2000;
inline constexpr std::size_t kMaxListEntries = 1000;

// Helpers shared with the announcements rule.
// Cuts `text` to at most `limit` UTF-16 code units (the unit the interface
// counts in), never inside a character.
std::string cut_utf16(std::string_view text, std::size_t limit);
// A text member: strings as they are (without U+0000), numbers as their JSON
// text, null as "".
// Anything else has no text form.
bool as_text(const Json& value, std::string& out);

}  // namespace pelorin::server::bulletins
