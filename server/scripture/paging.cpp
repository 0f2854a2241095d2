#include "scripture/paging.h"

#include <algorithm>
#include <cmath>

#include "scripture/text.h"

namespace pelorin::server::scripture {
namespace {

// Measured on the template's scripture boxes (points).
constexpr double kBoxWidth = 703.25;
constexpr double kInnerMargin = 7.2;
constexpr double kUsableWidth = kBoxWidth - 2 * kInnerMargin;  // 688.85
constexpr double kStep = 0.5;

using U16 = std::u16string;
using U16View = std::u16string_view;

bool is_space16(char16_t c) {
  return is_js_space(c);
}

bool is_digit16(char16_t c) {
  return c >= u'0' && c <= u'9';
}

U16 trim16(U16View s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_space16(s[b])) ++b;
  while (e > b && is_space16(s[e - 1])) --e;
  return U16(s.substr(b, e - b));
}

U16 collapse16(U16View s) {
  U16 out;
  bool pending = false;
  for (const char16_t c : s) {
    if (is_space16(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out.push_back(u' ');
    pending = false;
    out.push_back(c);
  }
  return out;
}

// Last index <= `from` of a blank, or npos.
std::size_t last_blank(U16View s, std::size_t from) {
  if (s.empty()) return U16::npos;
  return s.rfind(u' ', std::min(from, s.size() - 1));
}

// Where the line starting `rest` ends: before a verse number late in the line
// (English), else at a late blank, else at the limit.
std::size_t break_at(U16View rest, std::size_t limit, bool english) {
  if (english) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < limit && i < rest.size(); ++i) {
      if (!is_digit16(rest[i]) || !is_space16(rest[i - 1])) continue;
      std::size_t j = i;
      while (j < rest.size() && is_digit16(rest[j])) ++j;
      if (j < rest.size() && is_space16(rest[j]) && static_cast<double>(i) >= 0.7 * limit) best = i;
      i = j - 1;
    }
    if (best > 0) return best;
  }
  const std::size_t space = last_blank(rest, limit - 1);
  const bool late = space != U16::npos && space > 0 &&
                    space >= static_cast<std::size_t>(std::floor(0.55 * limit));
  return late ? space : limit;
}

std::vector<U16> cut_lines(const U16& text, std::size_t limit, bool english) {
  std::vector<U16> lines;
  U16 rest = text;
  while (!rest.empty()) {
    if (rest.size() <= limit) {
      lines.push_back(rest);
      break;
    }
    std::size_t at = break_at(rest, limit, english);
    U16 piece = trim16(U16View(rest).substr(0, at));
    if (piece.empty()) piece = rest.substr(0, at = limit);
    lines.push_back(piece);
    rest = trim16(U16View(rest).substr(at));
  }
  return lines;
}

// Pulls text up from the next line into lines that came out short.
void fill_short_lines(std::vector<U16>& lines, std::size_t limit) {
  const auto short_len = static_cast<std::size_t>(std::max(4.0, std::ceil(0.72 * limit)));
  const auto wide_len = static_cast<std::size_t>(std::ceil(1.1 * limit));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    while (i + 1 < lines.size() && lines[i].size() < short_len) {
      const U16 next = lines[i + 1];
      if (next.empty()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
        continue;
      }
      if (lines[i].size() >= limit) break;
      const std::size_t room = limit - lines[i].size();
      const bool spaced = (!lines[i].empty() && lines[i].back() == u' ') || next.front() == u' ';
      std::size_t k = std::min(room + (spaced ? 0 : 1), next.size());
      if (k < next.size()) {
        const std::size_t space = last_blank(next, k);
        if (space != U16::npos && space > 0) k = space;
      }
      const U16 taken = trim16(U16View(next).substr(0, k));
      if (!taken.empty()) {
        lines[i] += u' ' + taken;
        lines[i + 1] = trim16(U16View(next).substr(k));
      } else {
        const U16 rest = trim16(next);
        std::size_t end = 0;
        while (end < rest.size() && !is_space16(rest[end])) ++end;
        const U16 word = rest.substr(0, end);
        if (lines[i].size() + 1 + word.size() > wide_len) break;
        lines[i] += u' ' + word;
        lines[i + 1] = trim16(U16View(rest).substr(end));
      }
      if (lines[i + 1].empty()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  const auto tail = static_cast<std::size_t>(std::max(2.0, std::ceil(0.2 * limit)));
  while (lines.size() >= 2 && lines.back().size() < tail) {
    const U16 last = lines.back();
    lines.pop_back();
    lines.back() += u' ' + last;
  }
}

// Greedy packing: each page takes verses while it still fits at `pt` and at
// the box's smallest size.
std::vector<std::vector<std::string>> pack(const std::vector<std::string>& verses, const Box& box,
                                           double pt) {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> page;
  for (const auto& verse : verses) {
    page.push_back(verse);
    if (page.size() == 1) continue;
    const std::string text = join_verses(page);
    if (fits(box, text, pt) && fits(box, text, box.min_pt)) continue;
    page.pop_back();
    pages.push_back(std::move(page));
    page = {verse};
  }
  if (!page.empty()) pages.push_back(std::move(page));
  return pages;
}

}  // namespace

const Box kChineseBox{24, 42, std::min(422.98 - 2 * kInnerMargin, 391.426), false};
const Box kEnglishBox{18, 30, 395.72 - 2 * kInnerMargin, true};

int chars_per_line(const Box& box, double pt) {
  const double per_char = std::max(8.0, pt) * (box.english ? 0.46 : 0.98);
  return std::max(box.english ? 28 : 8, static_cast<int>(std::floor(kUsableWidth / per_char)));
}

int estimate_lines(std::u16string_view text, int limit, bool english) {
  const U16 clean = collapse16(text);
  if (clean.empty()) return 0;
  auto lines = cut_lines(clean, static_cast<std::size_t>(limit), english);
  fill_short_lines(lines, static_cast<std::size_t>(limit));
  return static_cast<int>(lines.size());
}

bool fits(const Box& box, std::string_view text, double pt) {
  const int lines = estimate_lines(to_utf16(text), chars_per_line(box, pt), box.english);
  return lines * pt <= box.usable_height - 2;
}

std::string join_verses(const std::vector<std::string>& verses) {
  std::string out;
  for (const auto& v : verses) {
    if (!out.empty()) out.push_back(' ');
    out += v;
  }
  return out;
}

std::vector<std::vector<std::string>> page_verses(const std::vector<std::string>& verses,
                                                  const Box& box) {
  auto best = pack(verses, box, box.min_pt);
  // Larger type needs more pages: find the largest size, in steps, that still
  // needs no more pages than the smallest.
  int low = 1;
  int high = static_cast<int>((box.max_pt - box.min_pt) / kStep);
  while (low <= high) {
    const int mid = (low + high) / 2;
    auto pages = pack(verses, box, box.min_pt + mid * kStep);
    if (pages.size() <= best.size()) {
      best = std::move(pages);
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return best;
}

}  // namespace pelorin::server::scripture
