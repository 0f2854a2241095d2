// The line estimate the slides size scripture with, and the pages cut from it.
#include "scripture/paging.h"

#include <gtest/gtest.h>

#include "scripture/text.h"

namespace pelorin::server::scripture {
namespace {

const std::string kZh = "神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不至滅亡，反得永生。";
const std::string kEn =
    "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in "
    "him should not perish, but have everlasting life.";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Expected counts are what the slides' own estimate gives for the same text,
// so pages cut here are sized the same way there (UTF-16 units, breaks before
// late verse numbers, short lines filled from the next, a short tail joined).
TEST(ScripturePaging, LineEstimateMatchesTheSlides) {
  struct Case {
    std::string text;
    int limit;
    bool english;
    int lines;
  };
  const std::string three_zh = "16 " + kZh + " 17 " + kZh + " 18 " + kZh;
  const std::string two_en = "16 " + kEn + " 17 " + kEn;
  const Case cases[] = {
      {"", 29, false, 0},
      {std::string(29, 'a'), 29, false, 1},
      {std::string(30, 'a'), 29, false, 1},  // a one-character tail joins the line before
      {std::string(36, 'a'), 29, false, 2},
      {std::string(60, 'a'), 29, false, 2},
      {std::string(100, 'a'), 29, false, 4},
      {repeat("𠀀", 20), 29, false, 2},  // 40 UTF-16 units
      {kZh, 29, false, 2},
      {three_zh, 29, false, 5},
      {three_zh, 21, false, 6},
      {"  a  b\n\tc  ", 29, false, 1},
      {two_en, 83, true, 4},
      {two_en, 28, true, 11},
      {two_en, 83, false, 4},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen", 28, true,
       3},
      {"aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cc", 28, true, 3},
      {"1 aaaa aaaa aaaa aaaa 12 bbbb bbbb bbbb bbbb 13 cccc cccc cccc cccc 14 dddd", 28, true, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(estimate_lines(to_utf16(c.text), c.limit, c.english), c.lines) << c.text;
}

TEST(ScripturePaging, SmallestSizesGiveTheBoxCapacity) {
  EXPECT_EQ(chars_per_line(kChineseBox, 24), 29);
  EXPECT_EQ(chars_per_line(kChineseBox, 33), 21);
  EXPECT_EQ(chars_per_line(kEnglishBox, 18), 83);
  EXPECT_EQ(chars_per_line(kEnglishBox, 25), 59);
  // 16 lines of 24 pt and 21 lines of 18 pt fit; one more does not.
  EXPECT_TRUE(fits(kChineseBox, std::string(29 * 16, 'a'), 24));
  EXPECT_FALSE(fits(kChineseBox, std::string(29 * 17, 'a'), 24));
  EXPECT_TRUE(fits(kEnglishBox, std::string(83 * 21, 'a'), 18));
  EXPECT_FALSE(fits(kEnglishBox, std::string(83 * 22, 'a'), 18));
}

std::vector<std::string> numbered(const std::string& text, int count) {
  std::vector<std::string> verses;
  for (int i = 1; i <= count; ++i) verses.push_back(std::to_string(i) + " " + text);
  return verses;
}

TEST(ScripturePaging, PassagesAreCutAtVersesIntoPagesThatFitAtTheSmallestSize) {
  struct Case {
    const char* what;
    std::vector<std::string> verses;
    const Box* box;
    std::size_t pages;
  };
  const Case cases[] = {
      {"nothing", {}, &kChineseBox, 0},
      {"one short verse", numbered(kZh, 1), &kChineseBox, 1},
      {"a chapter in Chinese", numbered(kZh, 31), &kChineseBox, 3},
      {"a chapter in English", numbered(kEn, 31), &kEnglishBox, 4},
      {"a verse longer than the box", {std::string(600, 'a'), "2 " + kZh}, &kChineseBox, 2},
  };
  for (const auto& c : cases) {
    const auto pages = page_verses(c.verses, *c.box);
    EXPECT_EQ(pages.size(), c.pages) << c.what;
    std::vector<std::string> again;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string text = join_verses(pages[i]);
      if (pages[i].size() > 1)
        EXPECT_TRUE(fits(*c.box, text, c.box->min_pt)) << c.what << " page " << i;
      // No two neighbouring pages would have fitted on one.
      if (i + 1 < pages.size())
        EXPECT_FALSE(fits(*c.box, text + " " + join_verses(pages[i + 1]), c.box->min_pt))
            << c.what << " page " << i;
      again.insert(again.end(), pages[i].begin(), pages[i].end());
    }
    EXPECT_EQ(again, c.verses) << c.what << ": every verse once, in order";
  }
}

TEST(ScripturePaging, AFewPagesShareTheTextEvenly) {
  // Enough for two pages at the smallest size, but not for one: cut in half,
  // both halves are set larger than a full first page would allow.
  const auto verses = numbered(kZh, 14);
  const auto pages = page_verses(verses, kChineseBox);
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_EQ(pages[0].size(), 7U);
  EXPECT_TRUE(fits(kChineseBox, join_verses(pages[0]), 30));
  EXPECT_TRUE(fits(kChineseBox, join_verses(pages[1]), 30));
}

}  // namespace
}  // namespace pelorin::server::scripture
