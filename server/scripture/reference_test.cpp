// Reading the book and reference a bulletin stores, and checking the passage
// against real chapter and verse counts.
#include "scripture/reference.h"

#include <gtest/gtest.h>

#include "scripture/bible.h"

namespace pelorin::server::scripture {
namespace {

int book(std::string_view name) {
  return find_book(name).value_or(-1);
}

TEST(ScriptureReference, FindsBooksByStoredNameOrEitherHalf) {
  EXPECT_EQ(book("约翰福音 John"), 42);
  EXPECT_EQ(book("约翰福音"), 42);
  EXPECT_EQ(book(" john "), 42);
  EXPECT_EQ(book("撒母耳记上 1 Samuel"), 8);
  EXPECT_EQ(book("1  samuel"), 8);
  EXPECT_EQ(book("雅歌 Song of Songs"), 21);
  EXPECT_EQ(book("启示录 Revelation"), 65);
  EXPECT_EQ(books().size(), 66U);
  for (const char* unknown : {"", " ", "Johnny", "约翰福音 Johnny", "Samuel"})
    EXPECT_FALSE(find_book(unknown)) << unknown;
}

TEST(ScriptureReference, ReadsTheFormsTheEditorAndOldRecordsWrite) {
  struct Case {
    const char* book;
    const char* reference;
    Passage expected;
  };
  const int john = 42;
  const int genesis = 0;
  const Case cases[] = {
      {"约翰福音 John", "3:16", {john, 3, 16, 3, 16}},
      {"约翰福音 John", "3:16-18", {john, 3, 16, 3, 18}},
      {"约翰福音 John", " 3 : 16 - 18 ", {john, 3, 16, 3, 18}},
      {"约翰福音 John", "３：１６－１８", {john, 3, 16, 3, 18}},
      {"约翰福音 John", "3:16–18", {john, 3, 16, 3, 18}},
      {"约翰福音 John", "3:16~18", {john, 3, 16, 3, 18}},
      {"约翰福音 John", "3.16", {john, 3, 16, 3, 16}},
      {"约翰福音 John", "3:18-16", {john, 3, 16, 3, 18}},
      {"约翰福音 John", "3", {john, 3, 0, 3, 0}},
      {"创世记 Genesis", "1-2", {genesis, 1, 0, 2, 0}},
      {"创世记 Genesis", "1:31-2:3", {genesis, 1, 31, 2, 3}},
      {"创世记 Genesis", "1-2:3", {genesis, 1, 0, 2, 3}},
      {"创世记 Genesis", "1:3-1:5", {genesis, 1, 3, 1, 5}},
  };
  for (const auto& c : cases) {
    const auto p = parse_passage(c.book, c.reference);
    ASSERT_TRUE(p) << c.reference;
    EXPECT_EQ(*p, c.expected) << c.reference;
  }
}

TEST(ScriptureReference, RefusesNonsense) {
  for (const char* reference :
       {"",        "  ",       "abc",       "3:",         ":16",      "3:16-",
        "-3",      "0",        "0:1",       "3:0",        "3:16-0",   "3:16,18",
        "3:16;18", "2:3-1:31", "3-1",       "1:5-1:3",    "3:16 KJV", "John 3:16",
        "1234:1",  "3::16",    "3:16-17:x", "3:16-4:5:6", "三:十六"}) {
    const auto p = parse_passage("约翰福音 John", reference);
    ASSERT_FALSE(p) << reference;
    EXPECT_EQ(p.error(), Err::invalid_request) << reference;
  }
  const auto p = parse_passage("Hezekiah", "3:16");
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), Err::invalid_request);
}

TEST(ScriptureReference, ResolvesAgainstKingJamesCounts) {
  struct Case {
    const char* book;
    const char* reference;
    std::optional<Passage> expected;  // nullopt: refused
  };
  const int john = 42;
  const Case cases[] = {
      {"约翰福音 John", "3:16-18", Passage{john, 3, 16, 3, 18}},
      {"约翰福音 John", "3:16-40", Passage{john, 3, 16, 3, 36}},  // end cut at the chapter's end
      {"约翰福音 John", "3:37", std::nullopt},                    // no such verse
      {"约翰福音 John", "22:1", std::nullopt},                    // no such chapter
      {"约翰福音 John", "21-25", Passage{john, 21, 1, 21, 25}},   // end cut at the book's end
      {"诗篇 Psalms", "23", Passage{18, 23, 1, 23, 6}},
      {"诗篇 Psalms", "119", Passage{18, 119, 1, 119, 176}},
      {"创世记 Genesis", "1-2", Passage{0, 1, 1, 2, 25}},
      {"创世记 Genesis", "1:31-2:3", Passage{0, 1, 31, 2, 3}},
      {"犹大书 Jude", "1:3-30", Passage{64, 1, 3, 1, 25}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_passage(c.book, c.reference);
    ASSERT_TRUE(parsed) << c.reference;
    const auto p = resolve(*parsed, kjv_counts());
    if (!c.expected) {
      ASSERT_FALSE(p) << c.reference;
      EXPECT_EQ(p.error(), Err::invalid_request);
      continue;
    }
    ASSERT_TRUE(p) << c.reference;
    EXPECT_EQ(*p, *c.expected) << c.reference;
  }
}

}  // namespace
}  // namespace pelorin::server::scripture
