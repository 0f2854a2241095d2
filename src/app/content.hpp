// Answers every request on the local origin: the embedded interface files, or a
// folder on disk when the test hook PELORIN_HOST_CONTENT_DIR names one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace pelorin::host {

class ContentSource {
 public:
  ContentSource(std::string entry_file, std::string folder)
      : entry_("/" + std::move(entry_file)), folder_(std::move(folder)) {}
  // A path that is not a file of the interface gets the entry page, so the
  // interface's own routes load the interface.
  platform::Content serve(const std::string& path) const;
  bool has_entry() const;

 private:
  std::optional<std::vector<std::uint8_t>> read(const std::string& path) const;
  std::string entry_;
  std::string folder_;
};

}  // namespace pelorin::host
