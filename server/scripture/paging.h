#pragma once
// Cuts a passage into slide pages at verse boundaries. The slides size their
// scripture text with a coarse line estimate (characters per line from the
// font size, no font metrics); the pages are cut with the very same estimate,
// so every page fits its box at the smallest size the slides use, and the
// pages come out as few as that allows and, with that many, as large as
// possible. Plain text and numbers only.
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::server::scripture {

// A scripture text box: font sizes the slide may choose from (steps of 0.5 pt)
// and its usable height in points.
struct Box {
  double min_pt;
  double max_pt;
  double usable_height;
  bool english;  // English lines break before verse numbers
};

// The Chinese box of the scripture slide and the English one.
extern const Box kChineseBox;
extern const Box kEnglishBox;

int chars_per_line(const Box& box, double pt);

// Lines `text` takes at `limit` characters per line (UTF-16 units, as the
// slides count them).
int estimate_lines(std::u16string_view text, int limit, bool english);

// Whether `text` fits the box at `pt`.
bool fits(const Box& box, std::string_view text, double pt);

// The verses grouped into pages, in order. A page's text is its verses joined
// with one blank. A single verse too long for the box at its smallest size
// is a page of its own.
std::vector<std::vector<std::string>> page_verses(const std::vector<std::string>& verses,
                                                  const Box& box);

std::string join_verses(const std::vector<std::string>& verses);

}  // namespace pelorin::server::scripture
