// Scripture bodies over real HTTP against the real binary: English from the
// installed World English Bible, Chinese from a module the test installs the
// way an operator does (osis2mod into the data folder's SWORD library).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;

namespace {

std::string encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string bodies_path(const std::string& book, const std::string& reference) {
  return "/v1/bulletins/scripture-bodies?scriptureBook=" + encode(book) +
         "&scriptureReference=" + encode(reference);
}

// osis2mod writes the module's data; a conf file in mods.d/ names it.
void install_test_module(const fs::path& library) {
  const fs::path data = library / "modules/texts/ztext/zhtest";
  fs::create_directories(data);
  fs::create_directories(library / "mods.d");
  const std::string cmd = std::string(PELORIN_OSIS2MOD) + " '" + data.string() + "' '" +
                          PELORIN_SCRIPTURE_TESTDATA + "/zh-test.osis.xml' -z z > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::copy_file(fs::path(PELORIN_SCRIPTURE_TESTDATA) / "zhtest.conf",
                library / "mods.d/zhtest.conf");
}

class ScriptureBodies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new TestServer({"--scripture-zh-module", "ZhTest"});
    install_test_module(server_->data_dir() / "sword");
    server_->start();
    staff_ = new std::string(server_->token_for("worship_team"));
  }
  static void TearDownTestSuite() {
    delete staff_;
    delete server_;
  }
  static Json bodies(const std::string& book, const std::string& reference) {
    const auto r = server_->get(bodies_path(book, reference), *staff_);
    EXPECT_EQ(r.status, 200) << book << " " << reference << ": " << r.body;
    return r.json();
  }
  static TestServer* server_;
  static std::string* staff_;
};
TestServer* ScriptureBodies::server_ = nullptr;
std::string* ScriptureBodies::staff_ = nullptr;

TEST_F(ScriptureBodies, OneVerseInBothLanguages) {
  const Json j = bodies("约翰福音 John", "3:16");
  EXPECT_EQ(
      j["chinesePages"],
      Json::array({"16 「神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不至滅亡，反得永生。"}));
  EXPECT_EQ(j["englishPages"],
            Json::array({Json::array({"16 For God so loved the world, that he gave his only born "
                                      "Son, that whoever believes in him should not perish, but "
                                      "have eternal life."})}));
}

TEST_F(ScriptureBodies, ALongPassageIsCutIntoPagesAtVerses) {
  const Json j = bodies("创世记 Genesis", "1");
  const auto& chinese = j["chinesePages"];
  const auto& english = j["englishPages"];
  EXPECT_GE(chinese.size(), 2U);
  EXPECT_GE(english.size(), 2U);
  // Every verse once, in order: pages begin with the next verse's number.
  std::string all_chinese;
  for (const auto& page : chinese) all_chinese += page.get<std::string>() + " ";
  std::size_t from = 0;
  for (int verse = 1; verse <= 31; ++verse) {
    const auto at = all_chinese.find(std::to_string(verse) + " ", from);
    ASSERT_NE(at, std::string::npos) << verse;
    from = at + 1;
  }
  int next = 1;
  for (const auto& page : english) {
    for (const auto& line : page)
      EXPECT_EQ(line.get<std::string>().rfind(std::to_string(next++) + " ", 0), 0U);
  }
  EXPECT_EQ(next, 32);
}

TEST_F(ScriptureBodies, PassagesAcrossChaptersAndWholeChapters) {
  const Json across = bodies("创世记 Genesis", "1:31-2:3");
  EXPECT_EQ(
      across["chinesePages"],
      Json::array({"31 神看著一切所造的都甚好。有晚上，有早晨，是第六日。 2:1 天地萬物都造齊了。 "
                   "2 到第七日，神造物的工已經完畢，就在第七日歇了他一切的工，安息了。 "
                   "3 神賜福給第七日，定為聖日，因為在這日神歇了他一切創造的工，就安息了。"}));
  EXPECT_EQ(across["englishPages"][0].size(), 4U);
  EXPECT_EQ(across["englishPages"][0][1].get<std::string>().rfind("2:1 ", 0), 0U);

  const Json psalm = bodies("诗篇 Psalms", "23");
  EXPECT_EQ(psalm["chinesePages"].size(), 1U);
  EXPECT_EQ(psalm["englishPages"][0].size(), 6U);
  // Old records with loose spacing and full-width forms read the same.
  EXPECT_EQ(bodies("诗篇", " 23 ： 1 － 6 "), psalm);
}

TEST_F(ScriptureBodies, ABookTheChineseModuleLacksHasEnglishOnly) {
  const Json j = bodies("犹大书 Jude", "1:24-25");
  EXPECT_EQ(j["chinesePages"], Json::array());
  EXPECT_EQ(j["englishPages"][0].size(), 2U);
}

TEST_F(ScriptureBodies, SourcesNameTheModuleOfEachLanguage) {
  const auto r = server_->get("/v1/bulletins/scripture-sources", *staff_);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["chinese"],
            Json({{"module", "ZhTest"},
                  {"description",
                   "Test passages (Chinese Union Version, 1919, Traditional characters)"}}));
  EXPECT_EQ(r.json()["english"]["description"], "World English Bible with Deuterocanon");
  EXPECT_EQ(server_->get("/v1/bulletins/scripture-sources", server_->token_for("member")).status,
            403);
}

TEST_F(ScriptureBodies, NonsenseIsRefusedWithAReason) {
  struct Case {
    const char* book;
    const char* reference;
    const char* reason;
  };
  const Case cases[] = {
      {"Hezekiah", "3:16", "scriptureBook is not one of the 66 books"},
      {"", "3:16", "scriptureBook is not one of the 66 books"},
      {"约翰福音 John", "", "scriptureReference is not chapter, chapter:verse or a range of them"},
      {"约翰福音 John", "three",
       "scriptureReference is not chapter, chapter:verse or a range of them"},
      {"约翰福音 John", "3:16,18",
       "scriptureReference is not chapter, chapter:verse or a range of them"},
      {"约翰福音 John", "4:1-3:16",
       "scriptureReference is not chapter, chapter:verse or a range of them"},
      {"约翰福音 John", "22:1", "no such chapter or verse in this book"},
      {"约翰福音 John", "3:99", "no such chapter or verse in this book"},
  };
  for (const auto& c : cases) {
    const auto r = server_->get(bodies_path(c.book, c.reference), *staff_);
    EXPECT_EQ(r.status, 400) << c.book << " " << c.reference;
    EXPECT_EQ(r.error(), "invalid_request") << c.reference;
    EXPECT_EQ(r.json().value("reason", ""), c.reason) << c.book << " " << c.reference;
  }
  const auto none = server_->get("/v1/bulletins/scripture-bodies", *staff_);
  EXPECT_EQ(none.status, 400);
  EXPECT_EQ(none.error(), "invalid_request");
}

TEST_F(ScriptureBodies, StaffMayReadOthersMayNot) {
  const std::string path = bodies_path("约翰福音 John", "3:16");
  EXPECT_EQ(server_->get(path).status, 401);
  const auto member = server_->get(path, server_->token_for("member"));
  EXPECT_EQ(member.status, 403);
  EXPECT_EQ(member.error(), "bulletin_forbidden");
  EXPECT_EQ(server_->get(path, server_->token_for("creator")).status, 200);
  EXPECT_EQ(server_->get(path, server_->admin_token()).status, 200);
}

TEST(ScriptureVersions, KingJamesIsSelectableAndNoTextIsNotFound) {
  TestServer kjv({"--scripture-en-module", "KJV"});
  kjv.start();
  const auto r = kjv.get(bodies_path("约翰福音 John", "3:16"), kjv.token_for("worship_team"));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["chinesePages"], Json::array());  // no Chinese module set
  EXPECT_EQ(r.json()["englishPages"][0][0].get<std::string>().rfind(
                "16 For God so loved the world, that he gave his only begotten Son", 0),
            0U);

  // No Chinese module set, an English one that is not installed: neither has a source.
  EXPECT_EQ(
      kjv.get("/v1/bulletins/scripture-sources", kjv.token_for("worship_team")).json(),
      Json({{"chinese", nullptr},
            {"english", {{"module", "engKJV2006eb"}, {"description", "King James Version"}}}}));
  TestServer none({"--scripture-en-module", "not installed"});
  none.start();
  EXPECT_EQ(none.get("/v1/bulletins/scripture-sources", none.token_for("worship_team")).json(),
            Json({{"chinese", nullptr}, {"english", nullptr}}));
  const auto missing =
      none.get(bodies_path("约翰福音 John", "3:16"), none.token_for("worship_team"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error(), "not_found");
}

}  // namespace
