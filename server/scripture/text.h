#pragma once
// Small text helpers for scripture text: code points of UTF-8, white space as
// the interface's JavaScript sees it (`\s`), and UTF-16 lengths, because the
// slide fitting the pages must agree with counts characters in UTF-16 units.
#include <functional>
#include <string>
#include <string_view>

namespace pelorin::server::scripture {

// Calls `f(code point, its bytes)` for each code point of well-formed UTF-8;
// a malformed byte is passed on alone as U+FFFD.
void for_each_code_point(std::string_view s,
                         const std::function<void(char32_t, std::string_view)>& f);

// JavaScript's `\s`: ASCII white space, no-break and typographic spaces,
// line and paragraph separators, the ideographic space and U+FEFF.
bool is_js_space(char32_t c);

// White-space runs (as above) replaced by one blank, then trimmed.
std::string collapse_space(std::string_view s);

std::u16string to_utf16(std::string_view s);

}  // namespace pelorin::server::scripture
