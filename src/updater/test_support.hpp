// Shared by the updater tests: a scratch folder, the real minisign tool, small files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pelorin::host::updates::testing {

namespace fs = std::filesystem;

inline fs::path scratch(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("pelorin-updater-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void sh(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A key pair made by the real tool, without a password: <stem>.pub and <stem>.key.
inline void make_key(const fs::path& stem) {
  sh(std::string(PELORIN_MINISIGN) + " -G -W -f -p '" + stem.string() + ".pub' -s '" +
     stem.string() + ".key'");
}

// Signs `file` into `signature`; legacy form when asked, trusted comment as given.
inline void sign(const fs::path& key_stem, const fs::path& file, const fs::path& signature,
                 const std::string& trusted_comment, bool legacy = false) {
  sh(std::string(PELORIN_MINISIGN) + " -S " + (legacy ? "-l " : "") + "-s '" + key_stem.string() +
     ".key' -m '" + file.string() + "' -x '" + signature.string() + "' -t '" + trusted_comment +
     "'");
}

}  // namespace pelorin::host::updates::testing
