// The host's own file commands: save a downloaded file without overwriting
// anything, and tell where downloads go by default.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pelorin::host::download {

// A header value counts only when it is printable ASCII (tab allowed); anything
// else is treated as an empty header.
std::string header_text(std::string_view raw);

// Percent-decoding as the page encodes (a URI component); a '%' without two
// hexadecimal digits after it stays as it is.
std::string percent_decode(std::string_view text);

std::string trim(std::string_view text);

// The proposed name reduced to a safe last path part; "download" when nothing is left.
std::string sanitize_file_name(std::string_view decoded);

// stem + " (n)" + extension for the first n that is free, or the name itself.
std::string free_name(const std::string& name,
                      const std::function<bool(const std::string&)>& taken);

struct Request {
  std::optional<std::string> file_name_header;
  std::optional<std::string> download_dir_header;
  const std::vector<std::uint8_t>* body = nullptr;  // null when the body was not bytes
};

// The folders a page may save into besides the default one: those the user picked in a
// folder dialog (and their sub-folders). Picks are kept in `file` (one per line), so a
// folder chosen once stays usable after a restart; without a file they last the session.
class FolderGrants {
 public:
  explicit FolderGrants(std::string file = {});
  void grant(const std::string& folder);
  bool allows(const std::string& folder) const;

 private:
  std::string file_;
  mutable std::mutex mutex_;
  std::vector<std::string> folders_;
};

// Writes the body into the folder the page named, or into default_dir() when it named none,
// and gives the path written. Every failure is save_failed with a text for the page; a
// relative folder is refused, since it would land wherever the host happened to start, and
// so is a folder that is neither the default one (or under it) nor one `grants` allows.
Result<std::string> save(const Request& request,
                         const std::function<Result<std::string>()>& default_dir,
                         const FolderGrants& grants);

}  // namespace pelorin::host::download
