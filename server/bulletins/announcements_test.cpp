#include "bulletins/announcements.h"

#include <gtest/gtest.h>

namespace pelorin::server::bulletins {
namespace {

using nlohmann::json;

std::function<std::string()> counter() {
  return [n = 0]() mutable { return "new-" + std::to_string(++n); };
}

std::vector<std::string> ids(const std::vector<Announcement>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.id);
  return out;
}

const std::vector<Announcement> kExisting{
    {"a", "general", "Picnic", "Sat"},
    {"t1", "theme:christmas", "Carols", ""},
    {"b", "general", "Choir", "Mon"},
    {"t2", "theme:outing", "Hike", ""},
};

TEST(Announcements, IdLessSaveReusesOrdinaryIdsInOrderAndKeepsThemeItems) {
  const json body = json::array({
      {{"category", "general"}, {"title", "Picnic moved"}, {"body", "Sun"}},
      {{"category", ""}, {"title", "Choir"}, {"body", "Tue"}},
      {{"category", "general"}, {"title", "New"}, {"body", ""}},
  });
  const auto out = replace_announcements(kExisting, body, counter());
  EXPECT_EQ(ids(out), (std::vector<std::string>{"a", "b", "new-1", "t1", "t2"}));
  EXPECT_EQ(out[0].title, "Picnic moved");
  EXPECT_EQ(out[1].category, "general");
  EXPECT_EQ(out[3], kExisting[1]);
}

TEST(Announcements, BodyWithIdsSetsOrderAndMembershipButKeepsThemeItemsItLeavesOut) {
  const json body = json::array({
      {{"id", "t2"}, {"sortOrder", 0}, {"category", "theme:outing"}, {"title", "Hike"}},
      {{"id", "b"}, {"sortOrder", 1}, {"category", "general"}, {"title", "Choir"}, {"body", ""}},
      {{"id", "c"}, {"sortOrder", 2}, {"category", "general"}, {"title", "Fresh"}, {"body", ""}},
  });
  EXPECT_EQ(ids(replace_announcements(kExisting, body, counter())),
            (std::vector<std::string>{"t2", "b", "c", "t1"}));
}

TEST(Announcements, SaveWithIdsKeepsEachItemOnItsOwnId) {
  // The first ordinary item was emptied and left out: the second must not take its id.
  const json body = json::array({
      {{"id", "b"}, {"category", "general"}, {"title", "Choir"}, {"body", "Mon"}},
      {{"id", "new"}, {"category", "general"}, {"title", "Added"}, {"body", ""}},
  });
  EXPECT_EQ(ids(replace_announcements(kExisting, body, counter())),
            (std::vector<std::string>{"b", "new", "t1", "t2"}));
}

TEST(Announcements, RepeatedOrMissingIdsGetFreshOnesWithoutStealingExistingIds) {
  const json body = json::array({
      {{"id", "x"}, {"title", "1"}},
      {{"id", "x"}, {"title", "2"}},
      {{"id", " "}, {"title", "3"}},
      "not an item",
  });
  // "x" repeats; the blank id item is id-less and takes the first free
  // ordinary id ("a"), the repeat gets a new id; the theme items stay.
  EXPECT_EQ(ids(replace_announcements(kExisting, body, counter())),
            (std::vector<std::string>{"x", "new-1", "a", "t1", "t2"}));
}

TEST(Announcements, EmptyIdLessBodyKeepsOnlyThemeItems) {
  EXPECT_EQ(ids(replace_announcements(kExisting, json::array(), counter())),
            (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(ids(replace_announcements({}, json::object(), counter())), std::vector<std::string>{});
}

TEST(Announcements, JsonCarriesPositionAsSortOrder) {
  const auto j = to_json({{"a", "general", "T", "B"}, {"b", "theme:x", "", ""}});
  EXPECT_EQ(j, json::parse(R"([
    {"id":"a","sortOrder":0,"category":"general","title":"T","body":"B"},
    {"id":"b","sortOrder":1,"category":"theme:x","title":"","body":""}])"));
}

}  // namespace
}  // namespace pelorin::server::bulletins
