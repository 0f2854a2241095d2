#include "updater/manifest.hpp"

#include <gtest/gtest.h>

namespace pelorin::host::updates {
namespace {

using nlohmann::json;

json manifest(const std::string& version) {
  return {{"version", version},
          {"notes", "Fixes"},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms",
           {{"linux-x86_64", {{"url", "https://u.example/p.tar.gz"}, {"signature", "c2ln"}}}}}};
}

TEST(Manifest, OffersOnlyANewerVersionForThisPlatform) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    const char* outcome;  // "offer", "none" or the error code
  } cases[] = {
      {"newer", [](json&) {}, "offer"},
      {"without notes or date", [](json& m) { m.erase("notes"), m.erase("pub_date"); }, "offer"},
      {"date with offset and fraction",
       [](json& m) { m["pub_date"] = "2026-12-01T10:00:00.123+08:00"; }, "offer"},
      {"same version", [](json& m) { m["version"] = "0.1.61"; }, "none"},
      {"lower version", [](json& m) { m["version"] = "0.1.9"; }, "none"},
      {"pre-release of the running version", [](json& m) { m["version"] = "0.1.61-rc.1"; }, "none"},
      {"missing platform", [](json& m) { m["platforms"].erase("linux-x86_64"); },
       "invalid_manifest"},
      {"other platform only",
       [](json& m) {
         m["platforms"] = {{"windows-x86_64", m["platforms"]["linux-x86_64"]}};
       },
       "invalid_manifest"},
      {"missing url", [](json& m) { m["platforms"]["linux-x86_64"].erase("url"); },
       "invalid_manifest"},
      {"missing signature", [](json& m) { m["platforms"]["linux-x86_64"].erase("signature"); },
       "invalid_manifest"},
      {"empty signature", [](json& m) { m["platforms"]["linux-x86_64"]["signature"] = ""; },
       "invalid_manifest"},
      {"bad pub_date", [](json& m) { m["pub_date"] = "1 December 2026"; }, "invalid_manifest"},
      {"impossible pub_date", [](json& m) { m["pub_date"] = "2026-13-01T10:00:00Z"; },
       "invalid_manifest"},
      {"pub_date with a day 00", [](json& m) { m["pub_date"] = "2026-12-00 10:00:00z"; },
       "invalid_manifest"},
      {"pub_date with a bad offset", [](json& m) { m["pub_date"] = "2026-12-01T10:00:00+24:00"; },
       "invalid_manifest"},
      {"pub_date with a megabyte of fraction",
       [](json& m) { m["pub_date"] = "2026-12-01T10:00:00." + std::string(1 << 20, '1') + "Z"; },
       "offer"},
      {"pub_date followed by a megabyte",
       [](json& m) { m["pub_date"] = "2026-12-01T10:00:00Z" + std::string(1 << 20, ' '); },
       "invalid_manifest"},
      {"no version", [](json& m) { m.erase("version"); }, "invalid_manifest"},
      {"version with a path in it", [](json& m) { m["version"] = "0.2.0-a/../../b"; },
       "invalid_manifest"},
      {"version that is not one", [](json& m) { m["version"] = "latest"; }, "invalid_manifest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json m = manifest("0.1.62");
    c.change(m);
    const auto r = read_manifest(m.dump(), "linux-x86_64", "0.1.61");
    if (std::string(c.outcome) == "offer") {
      ASSERT_TRUE(r.ok()) << r.error().message;
      ASSERT_TRUE(r.value().has_value());
      const json offered = r.value()->to_json();
      EXPECT_EQ(offered["version"], "0.1.62");
      EXPECT_EQ(offered["currentVersion"], "0.1.61");
      EXPECT_EQ(r.value()->url, "https://u.example/p.tar.gz");
      EXPECT_EQ(offered["rawJson"], m);
    } else if (std::string(c.outcome) == "none") {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_FALSE(r.value().has_value());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, c.outcome);
    }
  }
  for (const char* text : {"", "[]", "{", "\"0.1.62\""}) {
    const auto r = read_manifest(text, "linux-x86_64", "0.1.61");
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().code, "invalid_manifest");
  }
}

TEST(Manifest, VersionsCompareByNumberAndPreReleasesComeFirst) {
  const char* ascending[] = {"0.1.9", "0.1.10", "0.2.0-rc.1", "0.2.0-rc.2", "0.2.0", "1.0.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto a = Version::parse(ascending[i]);
    const auto b = Version::parse(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i];
    EXPECT_LT(*a, *b) << ascending[i] << " < " << ascending[i + 1];
  }
  EXPECT_EQ(*Version::parse("1.2.3+build.7"), *Version::parse("1.2.3"));
  for (const char* bad : {"", "1.2", "1.2.3.4", "1..3", "1.2.x", "1.2.3-", "-1.2.3"})
    EXPECT_FALSE(Version::parse(bad).has_value()) << bad;
}

}  // namespace
}  // namespace pelorin::host::updates
