// A per-user installation: one folder per version side by side under one root, the link
// `current` naming the version that runs and `previous` the one before it. A new version is
// unpacked beside the others and only then switched to by replacing a link, so a failure at
// any step leaves the running version as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace pelorin::host::updates {

namespace fs = std::filesystem;

// The program's file name inside every version folder.
inline constexpr const char* kProgram = "pelorin";

// The steps of an install, in order; tests make any of them fail.
enum class Step { stage, unpack, check, place, link_previous, link_current };
using StepHook = std::function<Result<>(Step)>;

class Installation {
 public:
  explicit Installation(fs::path root) : root_(std::move(root)) {}
  // The installation a program runs from (root/<version folder>/pelorin with root/current
  // naming that folder); nothing for a program that was not installed, such as a build.
  static std::optional<Installation> of_program(const fs::path& program);

  const fs::path& root() const { return root_; }
  // What a restart starts: the current version's program, through the link.
  fs::path launcher() const { return root_ / "current" / kProgram; }
  std::optional<std::string> current_version() const { return version_of("current"); }
  std::optional<std::string> previous_version() const { return version_of("previous"); }
  // The version given up by returning to the previous one: it is not offered again.
  std::optional<std::string> declined_version() const;

  // Unpacks a verified package of `version` beside the current version and switches to it;
  // the current version becomes the previous one. Older folders are removed afterwards.
  Result<> install(const fs::path& package, const std::string& version,
                   const StepHook& hook = {}) const;
  // Switches back to the previous version and remembers the one left as declined. Gives the
  // version now current.
  Result<std::string> return_to_previous() const;

  static std::string folder_name(const std::string& version) { return "pelorin-" + version; }

 private:
  std::optional<std::string> version_of(const char* link) const;
  Result<> point(const char* link, const fs::path& target) const;
  void remove_stale() const;
  fs::path root_;
};

// Unpacks a .tar.gz package into an empty folder: regular files and folders only, no
// absolute paths or `..`, nothing outside the folder (unpack_failed).
Result<> unpack(const fs::path& package, const fs::path& into);

}  // namespace pelorin::host::updates
