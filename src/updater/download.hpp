// The updater's own transfers: HTTPS only, certificates checked (against the system's
// authorities, or one file of them for tests), redirects kept on HTTPS.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace pelorin::host::updates {

struct TransferOptions {
  std::string ca_file;              // empty: the system's certificate authorities
  std::function<bool()> cancelled;  // polled while the transfer runs
  long connect_timeout_s = 30;
  std::uint64_t max_bytes = 0;  // a body longer (announced or received) fails; 0: no limit
};

bool is_https(const std::string& url);

// The body of a 200 answer (network_error, http_error with the status, not_https).
Result<std::string> fetch_text(const std::string& url, const TransferOptions& options);

// Streams the body into `file`; `started` gets the announced length (nothing when unknown),
// `progress` each chunk's size. A transfer that ends early fails (network_error), as does a
// file that cannot be written (write_failed) and a body over `options.max_bytes`
// (too_large, stopped as soon as its announced length or its bytes tell).
Result<> download_file(const std::string& url, const std::filesystem::path& file,
                       const TransferOptions& options,
                       const std::function<void(std::optional<std::uint64_t>)>& started,
                       const std::function<void(std::uint64_t)>& progress);

}  // namespace pelorin::host::updates
