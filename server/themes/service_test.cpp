#include "themes/service.h"

#include <gtest/gtest.h>

#include <set>

#include "core/crypto.h"
#include "tests/unit_store.h"
#include "themes/module.h"

namespace pelorin::server::themes {
namespace {

class ThemesServiceTest : public ::testing::Test {
 protected:
  ThemesServiceTest()
      : db((crypto_init(), add_migrations)),
        service(
            db.store(), [this](const std::string& id) { return blobs.count(id) > 0; },
            [this](const std::string& key) { cleared.push_back(key); }, [] { return 1000; }) {}

  std::optional<std::string> in_use(const std::string& key) {
    return db.store().read(
        [&](soci::session& sql) { return ThemesService::template_for(sql, key); });
  }

  test::UnitStore db;
  std::set<std::string> blobs{"b-orig", "b-edit"};
  std::vector<std::string> cleared;
  ThemesService service;
};

TEST(ThemeKeys, BuiltInAndCustomForms) {
  EXPECT_TRUE(is_builtin_key("christmas"));
  EXPECT_TRUE(is_builtin_key("outing"));
  EXPECT_FALSE(is_builtin_key("baptism"));  // uses its own slide, never a template
  EXPECT_FALSE(is_builtin_key("special_report"));
  EXPECT_TRUE(is_custom_key("custom_abc123"));
  for (const char* bad : {"custom_abc12", "custom_ABC123", "custom_abc-123", "xcustom_abc123",
                          "custom_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
    EXPECT_FALSE(is_custom_key(bad)) << bad;
}

TEST_F(ThemesServiceTest, AddingChecksKindTitleAndBlobInThatOrder) {
  struct Case {
    Json kind, title, blob;
    Err expected;
  } cases[] = {
      {"party", "x", "b-orig", Err::invalid_theme_kind},
      {"holiday", "   ", "nope", Err::theme_title_required},
      {"holiday", nullptr, "b-orig", Err::theme_title_required},
      {"holiday", std::string(41, 'a'), "b-orig", Err::invalid_theme_title},
      {"holiday", "two\nlines", "b-orig", Err::invalid_theme_title},
      {"activity", "Camp", nullptr, Err::invalid_blob_id},
      {"activity", "Camp", "missing", Err::unknown_blob_id},
  };
  for (const auto& c : cases) {
    const auto r = service.add_option(c.kind, c.title, c.blob, "u");
    ASSERT_FALSE(r) << c.title.dump();
    EXPECT_EQ(r.error(), c.expected) << c.title.dump();
  }
  EXPECT_EQ(service.catalogue()["options"], Json::array());
}

TEST_F(ThemesServiceTest, ANewOptionUsesItsOwnUploadUntilReplacedAndRestored) {
  // Forty characters of Chinese are within the limit (counted as characters, not bytes).
  std::string title;
  for (int i = 0; i < 40; ++i) title += "元";
  const auto added = service.add_option("holiday", "  " + title + " ", "b-orig", "u");
  ASSERT_TRUE(added);
  const auto key = added->at("key").get<std::string>();
  EXPECT_TRUE(is_custom_key(key)) << key;
  EXPECT_EQ(added->at("title"), title);
  EXPECT_EQ(service.catalogue()["templates"][key], "b-orig");

  ASSERT_TRUE(service.set_template(key, "b-edit", "u"));
  EXPECT_EQ(in_use(key), "b-edit");
  // Null brings a custom option back to its own upload, not to nothing.
  ASSERT_TRUE(service.set_template(key, nullptr, "u"));
  EXPECT_EQ(in_use(key), "b-orig");
}

TEST_F(ThemesServiceTest, BuiltInTemplatesAreSetAndCleared) {
  EXPECT_EQ(in_use("christmas"), std::nullopt);
  ASSERT_TRUE(service.set_template("christmas", "b-edit", "u"));
  EXPECT_EQ(in_use("christmas"), "b-edit");
  ASSERT_TRUE(service.set_template("christmas", nullptr, "u"));
  EXPECT_EQ(in_use("christmas"), std::nullopt);
  EXPECT_EQ(service.catalogue()["templates"], Json::object());

  struct Case {
    const char* key;
    Json blob;
    Err expected;
  } cases[] = {{"baptism", "b-edit", Err::invalid_holiday},
               {"custom_unknown1", "b-edit", Err::invalid_holiday},
               {"christmas", 5, Err::invalid_blob_id},
               {"christmas", "", Err::invalid_blob_id},
               {"christmas", "missing", Err::unknown_blob_id}};
  for (const auto& c : cases) {
    const auto st = service.set_template(c.key, c.blob, "u");
    ASSERT_FALSE(st) << c.key;
    EXPECT_EQ(st.error(), c.expected) << c.key << " " << c.blob.dump();
  }
}

TEST_F(ThemesServiceTest, RenameAndDeleteOnlyTouchUserOptions) {
  const auto key =
      service.add_option("activity", "Camp", "b-orig", "u")->at("key").get<std::string>();
  ASSERT_TRUE(service.rename_option(key, " Youth camp "));
  EXPECT_EQ(service.catalogue()["options"][0]["title"], "Youth camp");
  EXPECT_EQ(service.rename_option(key, "").error(), Err::theme_title_required);
  EXPECT_EQ(service.rename_option("christmas", "X").error(), Err::invalid_theme_option);
  EXPECT_EQ(service.rename_option("custom_zzzzzz", "X").error(), Err::theme_option_not_found);

  EXPECT_EQ(service.remove_option("christmas").error(), Err::invalid_theme_option);
  EXPECT_TRUE(cleared.empty());
  ASSERT_TRUE(service.remove_option(key));
  EXPECT_EQ(cleared, std::vector<std::string>{key});
  const auto after = service.catalogue();
  EXPECT_EQ(after["options"], Json::array());
  EXPECT_EQ(after["templates"], Json::object());
  EXPECT_EQ(in_use(key), std::nullopt);
  EXPECT_EQ(service.remove_option(key).error(), Err::theme_option_not_found);
}

}  // namespace
}  // namespace pelorin::server::themes
