#pragma once
// The built interface, served at / for browsers (invitation links, tests). Any
// path that names no file gets the entry page, so the interface's own routes
// (/invite/verse, /reset-password) load it.
#include <filesystem>
#include <optional>
#include <string_view>

#include "http/router.h"

namespace pelorin::server::http {

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);
  // nullopt when the entry page itself is missing.
  std::optional<Response> serve(std::string_view raw_path) const;

 private:
  std::filesystem::path root_;
};

std::string_view content_type_for(const std::filesystem::path& p);

}  // namespace pelorin::server::http
