#include "app/content.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "embedded/embedded_files.hpp"

namespace fs = std::filesystem;

namespace pelorin::host {

std::optional<std::vector<std::uint8_t>> ContentSource::read(const std::string& path) const {
  if (folder_.empty()) return embedded::read(path);
  // The folder hook must not reach outside its folder.
  const fs::path relative = fs::path(path).relative_path().lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  const fs::path file = fs::path(folder_) / relative;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
}

platform::Content ContentSource::serve(const std::string& path) const {
  if (path != "/" && !path.empty()) {
    if (auto bytes = read(path)) return {std::move(*bytes), embedded::content_type(path)};
  }
  return {read(entry_).value_or(std::vector<std::uint8_t>{}), embedded::content_type(entry_)};
}

bool ContentSource::has_entry() const {
  return read(entry_).has_value();
}

}  // namespace pelorin::host
