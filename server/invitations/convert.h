#pragma once
// Old binary .ppt presentations become .pptx through the office suite's
// headless mode, when one is installed: the deck builder reads only .pptx.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::invitations {

class PptConverter {
 public:
  // `program`: the office suite's command; empty looks for soffice or
  // libreoffice on PATH.
  explicit PptConverter(std::filesystem::path program = {},
                        std::chrono::seconds limit = std::chrono::seconds(120));

  bool available() const { return !program_.empty(); }

  // The .pptx bytes of the presentation `ppt`; nullopt when the suite is
  // missing, fails, or runs past the time limit (then it is killed). Runs in
  // a private folder of its own with a throwaway profile, so conversions at
  // the same time do not meet, and the file name is ours, never the upload's.
  std::optional<std::string> to_pptx(std::string_view ppt) const;

 private:
  std::filesystem::path program_;
  std::chrono::seconds limit_;
};

}  // namespace pelorin::server::invitations
