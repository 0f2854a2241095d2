// The update manifest (latest.json) and the versions it compares.
#pragma once

#include <compare>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pelorin::host::updates {

// MAJOR.MINOR.PATCH with an optional pre-release (-rc.1), which sorts before its release;
// build metadata (+…) is ignored.
struct Version {
  std::vector<unsigned long> numbers;
  std::string prerelease;
  static std::optional<Version> parse(std::string_view text);
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// Operating system and architecture of this build, as manifests name platforms.
std::string platform_key();

// A newer version offered for this platform.
struct Offer {
  std::string version;
  std::string current_version;
  std::string date;   // publication time, RFC 3339, or empty
  std::string notes;  // release notes, or empty
  std::string url;
  std::string signature;
  nlohmann::json manifest;  // as received
  // The package's size in bytes when the entry declares it (`size`); the
  // download stops past it, or past kMaxPackageBytes when none is declared.
  std::optional<std::uint64_t> size;

  nlohmann::json to_json() const;  // what the page reads
};

// The most an update package may have when the manifest declares no size.
constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{512} << 20;

bool is_rfc3339(std::string_view text);

// Nothing when the manifest offers no version newer than the running one; invalid_manifest
// when it cannot be trusted to say (not JSON, no valid version, a bad pub_date, no entry for
// the platform or an entry without url or signature).
Result<std::optional<Offer>> read_manifest(std::string_view text, const std::string& platform,
                                           const std::string& current_version);

}  // namespace pelorin::host::updates
