#pragma once
// Reading JSON request bodies: one parse step with a clear failure, and typed
// member access that reports a wrong type instead of throwing.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace pelorin::server {

using Json = nlohmann::json;

// No request body of ours nests deeper than this; deeper text is refused
// before it is parsed, since serialising and copying a JSON value recurse.
constexpr std::size_t kMaxJsonDepth = 32;

// The deepest nesting of arrays and objects in JSON text (string contents are
// skipped); it stops counting once past `limit`.
std::size_t json_depth(std::string_view text, std::size_t limit = kMaxJsonDepth);

// The body as a JSON object; anything else, or nesting deeper than
// kMaxJsonDepth, is `invalid_json`.
Result<Json> parse_object(std::string_view body);

// A member that is absent or null gives nullopt; a present member of another
// type gives `Err::invalid_request` through `ok == false`.
struct StringMember {
  std::optional<std::string> value;
  bool ok = true;
};
StringMember string_member(const Json& obj, std::string_view key);

// Same value trimmed of ASCII white space at both ends.
std::string trim(std::string_view s);
std::string to_lower_ascii(std::string_view s);

// True for well-formed UTF-8 without NUL: what both databases store as text.
bool is_clean_text(std::string_view s);
// `s` with NULs dropped and malformed UTF-8 replaced by U+FFFD, for free text
// from outside (multipart fields, file names) that is stored as given.
std::string clean_text(std::string_view s);

// Compact serialisation that never throws on bad UTF-8 from stored data.
std::string dump(const Json& j);

}  // namespace pelorin::server
