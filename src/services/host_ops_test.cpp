#include "services/host_ops.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/build_settings.hpp"
#include "app/content.hpp"

using namespace pelorin::host;

TEST(WindowUrl, RoutesResolveOnTheLocalOrigin) {
  const Config config = build_config();
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", "pelorin://localhost/index.html"},
      {"/index.html#/bulletin/slideshow/projector?session=abc",
       "pelorin://localhost/index.html#/bulletin/slideshow/projector?session=abc"},
      {"#/bulletin", "pelorin://localhost/index.html#/bulletin"},
      {"pelorin://localhost/index.html", "pelorin://localhost/index.html"},
      {"https://example.org/", "https://example.org/"},
      {"//evil.example/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"pelorin://elsewhere/index.html", std::nullopt},
  };
  for (const auto& [url, expected] : cases)
    EXPECT_EQ(resolve_window_url(config, url), expected) << url;
}

TEST(Config, CompiledInIdentityAndMainWindow) {
  const Config c = build_config();
  EXPECT_EQ(c.identity.product_name, "Pelorin");
  EXPECT_EQ(c.identity.version, PELORIN_VERSION);  // from ui/package.json, through CMake
  EXPECT_EQ(c.identity.identifier, "com.pelorin.desktop");
  EXPECT_EQ(c.main_window.label, "main");
  EXPECT_EQ(c.main_window.title, "Pelorin — 艾伦谷教会");
  EXPECT_EQ(std::make_pair(c.main_window.width, c.main_window.height), std::make_pair(1280, 840));
  EXPECT_EQ(std::make_pair(c.main_window.min_width, c.main_window.min_height),
            std::make_pair(960, 640));
  EXPECT_EQ(c.permissions.identifier, "pelorin-desktop");
}

TEST(ContentSource, UnknownPathsGetTheEntryPageAndTheFolderCannotBeLeft) {
  const std::string folder = ::testing::TempDir() + "pelorin-content";
  std::filesystem::create_directories(folder + "/assets");
  std::ofstream(folder + "/index.html") << "entry";
  std::ofstream(folder + "/assets/a.js") << "js";
  std::ofstream(::testing::TempDir() + "secret.txt") << "secret";
  const ContentSource content("index.html", folder);
  const auto text = [&](const std::string& p) {
    const auto c = content.serve(p);
    return std::string(c.bytes.begin(), c.bytes.end()) + " " + c.mime;
  };
  EXPECT_EQ(text("/assets/a.js"), "js text/javascript; charset=utf-8");
  EXPECT_EQ(text("/"), "entry text/html; charset=utf-8");
  EXPECT_EQ(text("/bulletin/2026-12-13"), "entry text/html; charset=utf-8");
  EXPECT_EQ(text("/../secret.txt"), "entry text/html; charset=utf-8");
  EXPECT_EQ(text("/assets/../../secret.txt"), "entry text/html; charset=utf-8");
}
