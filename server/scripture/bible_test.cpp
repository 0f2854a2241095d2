// Reading verses from the installed World English Bible (Debian
// sword-text-web) and tidying them for a slide.
#include "scripture/bible.h"

#include <gtest/gtest.h>

#include "scripture/service.h"

namespace pelorin::server::scripture {
namespace {

TEST(ScriptureText, VersesAreTidiedForASlide) {
  struct Case {
    const char* raw;
    const char* tidy;
  };
  const Case cases[] = {
      {"  In the beginning,  God \n created the heavens. ",
       "In the beginning, God created the heavens."},
      {"¶ For God so loved the world", "For God so loved the world"},
      {"only born Son , that whoever believes ;", "only born Son, that whoever believes;"},
      {"“Let there be light ,” and", "“Let there be light,” and"},
      {"神 愛 世人 ， 甚至", "神愛世人，甚至"},
      {"1 John and 神", "1 John and 神"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tidy_verse(c.raw), c.tidy) << c.raw;
}

Passage passage(const char* book, const char* reference) {
  return *resolve(*parse_passage(book, reference), kjv_counts());
}

TEST(ScriptureBible, ReadsTheWorldEnglishBible) {
  Library library("");
  ASSERT_EQ(library.find_module("web"), "engWEB2015eb");
  ASSERT_EQ(library.find_module("engWEB2015eb"), "engWEB2015eb");
  EXPECT_EQ(library.find_module("no such bible"), "");

  const auto genesis = library.read("engWEB2015eb", passage("创世记 Genesis", "1:1"));
  ASSERT_EQ(genesis.size(), 1U);
  // The module has a footnote between "God" and "created" and no blank.
  EXPECT_EQ(genesis[0].text, "In the beginning, God created the heavens and the earth.");

  // A psalm's heading is not part of its first verse.
  const auto psalm = library.read("engWEB2015eb", passage("诗篇 Psalms", "23:1"));
  ASSERT_EQ(psalm.size(), 1U);
  EXPECT_EQ(psalm[0].text, "Yahweh is my shepherd; I shall lack nothing.");

  const auto across = library.read("WEB", passage("创世记 Genesis", "1:30-2:2"));
  ASSERT_EQ(across.size(), 4U);
  EXPECT_EQ(verse_lines(across)[0].rfind("30 ", 0), 0U);
  EXPECT_EQ(verse_lines(across)[2].rfind("2:1 ", 0), 0U);  // the new chapter is named
  EXPECT_EQ(verse_lines(across)[3].rfind("2 ", 0), 0U);

  EXPECT_TRUE(library.read("", passage("创世记 Genesis", "1:1")).empty());
  EXPECT_TRUE(library.read("no such bible", passage("创世记 Genesis", "1:1")).empty());
}

}  // namespace
}  // namespace pelorin::server::scripture
