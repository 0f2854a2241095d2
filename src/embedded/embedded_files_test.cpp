#include "embedded/embedded_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using namespace pelorin::host;

TEST(EmbeddedFiles, TableListsExactlyTheFilesOfTheFolderWithTheirBytes) {
  const fs::path root = PELORIN_UI_DIST;
  std::set<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // The compressed copies beside text files are for the network, not the host.
    const auto ext = e.path().extension();
    const bool copy = (ext == ".br" || ext == ".gz") &&
                      fs::is_regular_file(fs::path(e.path()).replace_extension());
    if (e.is_regular_file() && !copy)
      on_disk.insert("/" + fs::relative(e.path(), root).generic_string());
  }
  std::set<std::string> embedded_paths;
  for (const auto& f : embedded::files()) embedded_paths.insert(std::string(f.path));
  EXPECT_EQ(embedded_paths, on_disk);

  for (const auto& path : on_disk) {
    std::ifstream in(root / path.substr(1), std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
    const auto got = embedded::read(path);
    ASSERT_TRUE(got.has_value()) << path;
    EXPECT_EQ(*got, expected) << path;
  }
  EXPECT_FALSE(embedded::read("/no/such/file.js").has_value());
}

TEST(EmbeddedFiles, ContentTypeComesFromTheExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/app-1a2b.JS", "text/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/icon.svg", "image/svg+xml"},
      {"/assets/noto.woff2", "font/woff2"},
      {"/assets.d/README", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(embedded::content_type(path), type) << path;
}
