#include "media/vtt.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pelorin::server::media {
namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "hh:mm:ss.ttt" or "mm:ss.ttt".
std::optional<double> timestamp(std::string_view s) {
  double parts[3] = {0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  while (i < s.size() && n < 3) {
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
    if (j == i) return std::nullopt;
    try {
      parts[n++] = std::stod(std::string(s.substr(i, j - i)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (j < s.size() && s[j] != ':') return std::nullopt;
    i = j + 1;
  }
  if (n < 2 || i < s.size()) return std::nullopt;
  return n == 3 ? parts[0] * 3600 + parts[1] * 60 + parts[2] : parts[0] * 60 + parts[1];
}

std::string plain_text(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '<') {
      const auto close = line.find('>', i);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (line[i] == '&') {
      static const std::pair<std::string_view, std::string_view> kEntities[] = {
          {"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},  {"&nbsp;", " "},
          {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}};
      bool replaced = false;
      for (const auto& [entity, value] : kEntities) {
        if (line.substr(i, entity.size()) == entity) {
          out += value;
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += line[i];
  }
  return trim(out);
}

}  // namespace

std::vector<Cue> parse_vtt(std::string_view text) {
  std::vector<Cue> cues;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto arrow = lines[i].find("-->");
    if (arrow == std::string_view::npos) continue;
    const auto start = timestamp(trim(lines[i].substr(0, arrow)));
    auto after = trim(lines[i].substr(arrow + 3));
    after = after.substr(0, after.find_first_of(" \t"));
    const auto end = timestamp(after);
    std::string joined;
    for (++i; i < lines.size() && !trim(lines[i]).empty(); ++i) {
      const auto t = plain_text(lines[i]);
      if (t.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += t;
    }
    if (!start || !end || *end <= *start || joined.empty()) continue;
    cues.push_back({*start, *end, joined});
  }
  std::stable_sort(cues.begin(), cues.end(),
                   [](const Cue& a, const Cue& b) { return a.start < b.start; });
  // Scrolling automatic captions: a cue repeating the previous cue's text is
  // folded into the one already shown.
  std::vector<Cue> out;
  for (auto& c : cues) {
    if (!out.empty() && out.back().text == c.text) {
      out.back().end = std::max(out.back().end, c.end);
      continue;
    }
    out.push_back(std::move(c));
  }
  return out;
}

Json cues_json(const std::vector<Cue>& cues) {
  Json a = Json::array();
  for (const auto& c : cues) a.push_back({{"start", c.start}, {"end", c.end}, {"text", c.text}});
  return a;
}

}  // namespace pelorin::server::media
