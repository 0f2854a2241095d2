#pragma once
// The church's template deck and its companion slides, served from the assets
// folder: the 38-slide template, one birthday slide per month and one theme
// slide per built-in holiday or activity key. Files are read once and kept
// with their ETag until the file on disk changes, so an operator can replace
// a template without restarting.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace pelorin::server::templates {

struct TemplateFile {
  std::shared_ptr<const std::string> bytes;
  std::string etag;  // quoted, from the content
};

class TemplateFiles {
 public:
  explicit TemplateFiles(std::filesystem::path assets_dir);

  // template.pptx; not_found when missing.
  Result<TemplateFile> deck();
  // birthday/01.pptx … 12.pptx for "1" … "12"; not_found for any other month.
  Result<TemplateFile> birthday(std::string_view month);
  // themes/<key>.pptx; not_found for a key without one.
  Result<TemplateFile> theme(std::string_view key);
  // Slides of the template deck.
  Result<int> slide_count();

  const std::filesystem::path& dir() const { return dir_; }

 private:
  Result<TemplateFile> load(const std::filesystem::path& relative);

  std::filesystem::path dir_;
  std::mutex mu_;
  struct Cached {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    TemplateFile file;
  };
  std::map<std::filesystem::path, Cached> cache_;
};

// Slide parts (ppt/slides/slideN.xml) named in a ZIP package's central
// directory; nullopt when the bytes are not a readable ZIP.
std::optional<int> count_slide_parts(std::string_view zip);

// Whether an If-None-Match header value names `etag` (or is "*").
bool etag_matches(std::string_view if_none_match, std::string_view etag);

}  // namespace pelorin::server::templates
