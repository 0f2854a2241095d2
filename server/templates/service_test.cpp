// Template files from an assets folder: which request finds which file, the
// slide count read from the package, and versions by content.
#include "templates/service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace pelorin::server::templates {
namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

class TemplateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pelorin-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TemplateFilesTest, EachRequestFindsItsFile) {
  write(dir_ / "template.pptx", "deck");
  write(dir_ / "birthday/01.pptx", "january");
  write(dir_ / "birthday/12.pptx", "december");
  write(dir_ / "themes/christmas.pptx", "christmas");
  write(dir_ / "secret.pptx", "outside the themes folder");
  TemplateFiles files(dir_);

  EXPECT_EQ(*files.deck()->bytes, "deck");
  EXPECT_EQ(*files.birthday("1")->bytes, "january");
  EXPECT_EQ(*files.birthday("12")->bytes, "december");
  EXPECT_EQ(*files.theme("christmas")->bytes, "christmas");

  for (const char* month : {"0", "13", "01", "1.0", "", "-1", "one", "2"}) {
    const auto f = files.birthday(month);
    ASSERT_FALSE(f) << month;
    EXPECT_EQ(f.error(), Err::not_found) << month;
  }
  const std::string too_long(65, 'a');
  for (const char* key :
       {"baptism", "", "../secret", "..", "Christmas", "christmas.pptx", "a/b", too_long.c_str()}) {
    const auto f = files.theme(key);
    ASSERT_FALSE(f) << key;
    EXPECT_EQ(f.error(), Err::not_found) << key;
  }
}

TEST_F(TemplateFilesTest, MissingFilesAreNotFound) {
  TemplateFiles files(dir_ / "nothing here");
  EXPECT_EQ(files.deck().error(), Err::not_found);
  EXPECT_EQ(files.slide_count().error(), Err::not_found);
}

TEST_F(TemplateFilesTest, AReplacedFileIsServedWithANewVersion) {
  write(dir_ / "template.pptx", "first");
  TemplateFiles files(dir_);
  const auto first = files.deck();
  EXPECT_EQ(files.deck()->etag, first->etag);
  EXPECT_EQ(first->etag.front(), '"');
  EXPECT_EQ(first->etag.back(), '"');

  write(dir_ / "template.pptx", "second, longer");
  const auto second = files.deck();
  EXPECT_EQ(*second->bytes, "second, longer");
  EXPECT_NE(second->etag, first->etag);
}

TEST_F(TemplateFilesTest, SlideCountComesFromThePackage) {
  const fs::path fixtures = fs::path(PELORIN_PPTX_FIXTURES);
  EXPECT_EQ(count_slide_parts(read(fixtures / "libreoffice.pptx")), 2);
  EXPECT_EQ(count_slide_parts(read(fixtures / "pptxgenjs.pptx")), 3);
  EXPECT_EQ(count_slide_parts("not a zip at all, just text"), std::nullopt);
  EXPECT_EQ(count_slide_parts(""), std::nullopt);
  // Cut short: the directory points past the end.
  const std::string deck = read(fixtures / "libreoffice.pptx");
  std::string damaged = deck.substr(0, 1000) + deck.substr(deck.size() - 22);
  EXPECT_EQ(count_slide_parts(damaged), std::nullopt);

  write(dir_ / "template.pptx", deck);
  EXPECT_EQ(*TemplateFiles(dir_).slide_count(), 2);
  write(dir_ / "template.pptx", "garbage");
  EXPECT_EQ(TemplateFiles(dir_).slide_count().error(), Err::api_unavailable);
}

TEST(TemplateEtag, IfNoneMatchForms) {
  const std::string tag = "\"abc\"";
  EXPECT_TRUE(etag_matches("\"abc\"", tag));
  EXPECT_TRUE(etag_matches("W/\"abc\"", tag));
  EXPECT_TRUE(etag_matches("\"x\", \"abc\"", tag));
  EXPECT_TRUE(etag_matches("*", tag));
  EXPECT_FALSE(etag_matches("\"abcd\"", tag));
  EXPECT_FALSE(etag_matches("abc", tag));
  EXPECT_FALSE(etag_matches("", tag));
}

}  // namespace
}  // namespace pelorin::server::templates
