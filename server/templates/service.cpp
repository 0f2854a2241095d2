#include "templates/service.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/crypto.h"
#include "core/json.h"

namespace pelorin::server::templates {
namespace fs = std::filesystem;

namespace {

std::uint32_t le32(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return 0;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint16_t le16(std::string_view s, std::size_t at) {
  if (at + 2 > s.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Keys are option keys ("christmas", "mothers_day", "custom_ab12cd"): nothing
// that could leave the themes folder.
bool is_key(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (const char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

TemplateFiles::TemplateFiles(fs::path assets_dir) : dir_(std::move(assets_dir)) {}

Result<TemplateFile> TemplateFiles::load(const fs::path& relative) {
  const fs::path path = dir_ / relative;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return Err::not_found;
  const auto modified = fs::last_write_time(path, ec);
  if (ec) return Err::not_found;

  std::lock_guard lock(mu_);
  if (const auto it = cache_.find(relative);
      it != cache_.end() && it->second.modified == modified && it->second.size == size)
    return it->second.file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err::not_found;
  auto bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
  TemplateFile file{bytes, "\"" + sha256_hex(*bytes).substr(0, 32) + "\""};
  cache_[relative] = Cached{modified, size, file};
  return file;
}

Result<TemplateFile> TemplateFiles::deck() {
  return load("template.pptx");
}

Result<TemplateFile> TemplateFiles::birthday(std::string_view month) {
  const bool digits =
      !month.empty() && month.size() <= 2 && month[0] != '0' &&
      std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoi(std::string(month)) > 12) return Err::not_found;
  const std::string two = month.size() == 1 ? "0" + std::string(month) : std::string(month);
  return load(fs::path("birthday") / (two + ".pptx"));
}

Result<TemplateFile> TemplateFiles::theme(std::string_view key) {
  if (!is_key(key)) return Err::not_found;
  return load(fs::path("themes") / (std::string(key) + ".pptx"));
}

Result<int> TemplateFiles::slide_count() {
  const auto file = deck();
  if (!file) return file.error();
  const auto count = count_slide_parts(*file->bytes);
  if (!count) return Err::api_unavailable;  // the installed template is damaged
  return *count;
}

std::optional<int> count_slide_parts(std::string_view zip) {
  // The end-of-central-directory record: 22 bytes plus a comment of at most 64 KiB.
  constexpr std::uint32_t kEnd = 0x06054b50;
  constexpr std::uint32_t kEntry = 0x02014b50;
  if (zip.size() < 22) return std::nullopt;
  std::size_t end = zip.size() - 22;
  const std::size_t lowest = zip.size() > 22 + 0xFFFF ? zip.size() - 22 - 0xFFFF : 0;
  while (le32(zip, end) != kEnd) {
    if (end == lowest) return std::nullopt;
    --end;
  }
  const std::uint16_t entries = le16(zip, end + 10);
  std::size_t at = le32(zip, end + 16);
  // ppt/slides/slide<n>.xml, n from 1 without leading zeros.
  const auto is_slide = [](std::string_view name) {
    constexpr std::string_view kPrefix = "ppt/slides/slide";
    if (!name.starts_with(kPrefix) || !name.ends_with(".xml")) return false;
    const auto n = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 4);
    return !n.empty() && n[0] != '0' &&
           std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  int slides = 0;
  for (std::uint16_t i = 0; i < entries; ++i) {
    if (le32(zip, at) != kEntry) return std::nullopt;
    const std::size_t name_len = le16(zip, at + 28);
    const std::size_t extra_len = le16(zip, at + 30);
    const std::size_t comment_len = le16(zip, at + 32);
    if (at + 46 + name_len > zip.size()) return std::nullopt;
    const std::string name(zip.substr(at + 46, name_len));
    if (is_slide(name)) ++slides;
    at += 46 + name_len + extra_len + comment_len;
  }
  return slides;
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  std::size_t from = 0;
  while (from <= if_none_match.size()) {
    auto comma = if_none_match.find(',', from);
    if (comma == std::string_view::npos) comma = if_none_match.size();
    std::string tag = trim(if_none_match.substr(from, comma - from));
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag == "*" || tag == etag) return true;
    from = comma + 1;
  }
  return false;
}

}  // namespace pelorin::server::templates
