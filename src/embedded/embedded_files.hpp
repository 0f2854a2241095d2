// The interface files compiled into the host, Brotli-compressed, looked up by
// their absolute path ("/index.html", "/assets/app-1a2b3c.js").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::host::embedded {

struct File {
  std::string_view path;
  std::size_t offset;  // into the compressed blob
  std::size_t compressed_size;
  std::size_t size;
};

// Generated at build time from the interface folder.
std::span<const File> files();
const std::uint8_t* blob();

std::optional<std::vector<std::uint8_t>> read(std::string_view path);
std::string content_type(std::string_view path);

}  // namespace pelorin::host::embedded
