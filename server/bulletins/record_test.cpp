#include "bulletins/record.h"

#include <gtest/gtest.h>

#include <random>

namespace pelorin::server::bulletins {
namespace {

using nlohmann::json;

TEST(RecordFields, EveryWritableMemberRoundTripsUnchanged) {
  // A body as the workspace sends it: coercion must not alter any of it.
  const auto body = json::parse(R"json({
    "serviceDate":"2026-06-14","serviceTime":"11:00","showPreServiceChairName":true,
    "preServiceChairNames":"王弟兄","scriptureBook":"箴言 Proverbs","scriptureReference":"15:1-11",
    "birthdayMonth":"6","birthdayNames":"{\"6\":\"Ann, Bo\"}","verseOfWeek":" 約 3:16 ",
    "versePastorEmail":"v@example.org","messagePastorEmail":"m@example.org",
    "lastWeekOfferingDate":"06/07/2026","offeringTitheAmount":"3260.00","offeringOtherAmount":"",
    "baptismText":"7月5日主日","staffMeetingYear":"2026","staffMeetingMonth":"6",
    "staffMeetingDate":"下主日(6/21/2026)","staffMeetingStartTime":"12:45 pm",
    "staffMeetingEndTime":"2:00 pm","testimonyShareDate":"8/30","serviceRosterText":"A\nB",
    "serviceRosterTodayDate":"6/14","serviceRosterNextDate":"6/21","serviceRosterChair":"C",
    "serviceRosterWorship":"W","serviceRosterUsher":"U","serviceRosterCleanNames":"X\nY",
    "rotationStartMonth":"7","rotationEndMonth":"9","rosterCorrections":["serviceRosterChair"],
    "weeklyMeetingVariant":29,
    "weeklyMeetingTemplates":[{"id":"t","label":"自定义模版","blobId":"bl"}],
    "weeklyMeetingTemplateId":null,"hiddenSections":["testimony_week","announcement:a"],
    "skipTestimonyWeek":true,"skipDepartmentReports":false,"familySectionOrder":["birthday"],
    "customSlides":[{"id":"c1","afterSectionId":"cover","title":"Hi","body":"Line 1\nLine 2"},
                    {"id":"c2","afterSectionId":"custom:c1","title":""}],
    "sectionPptxOverrides":{"message":"b1","announcement:a":"b2"},
    "sectionAttachments":{"message":[{"blobId":"b3","fileName":"s.pptx",
      "mimeType":"application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "uploadedAt":"2026-06-10T10:00:00.000Z"}]},
    "slideTextOverrides":[{"slide":19,"textIndex":0,"text":"x"}],
    "holidayCelebration":"christmas","activitySelection":"","doxologyYoutubeVideoId":"dQw4w9WgXcQ",
    "worshipPresentationMode":"ppt_youtube","worshipLyricsPptxBlobId":"b4"
  })json");
  EXPECT_EQ(coerce_fields(body, Writer::client), body);
}

TEST(RecordFields, DropsUnknownDerivedAndServiceOwnedMembersFromClients) {
  const json body = {{"id", "x"},
                     {"updatedAt", "t"},
                     {"status", "final"},
                     {"announcements", json::array()},
                     {"offeringTotalAmount", "1"},
                     {"holidayCelebrationBlobId", "b"},
                     {"servicePlaylistId", "p"},
                     {"versePastorInviteSentForDate", "2026-06-14"},
                     {"bogus", 1}};
  EXPECT_EQ(coerce_fields(body, Writer::client), json::object());
  EXPECT_EQ(coerce_fields(body, Writer::service),
            (json{{"servicePlaylistId", "p"}, {"versePastorInviteSentForDate", "2026-06-14"}}));
  EXPECT_EQ(coerce_fields(json::array(), Writer::client), json::object());
}

TEST(RecordFields, CoercesWrongShapesTheWayTheInterfaceReadsThem) {
  struct Case {
    const char* field;
    json sent;
    json stored;  // null json::value_t::discarded = member dropped
  } cases[] = {
      {"birthdayMonth", 7, "7"},
      {"verseOfWeek", nullptr, ""},
      {"verseOfWeek", std::string("a\0b", 3), "ab"},
      {"verseOfWeek", true, json(json::value_t::discarded)},
      {"birthdayNames", {{"7", "Ann"}}, R"({"7":"Ann"})"},
      {"birthdayNames", {{"7", {{"8", "Ann"}}}}, json(json::value_t::discarded)},
      {"showPreServiceChairName", "true", true},
      {"skipTestimonyWeek", 0, false},
      {"skipTestimonyWeek", nullptr, false},
      {"skipTestimonyWeek", "maybe", json(json::value_t::discarded)},
      {"weeklyMeetingVariant", "29", 29},
      {"weeklyMeetingVariant", 31, 28},
      {"weeklyMeetingVariant", "x", 28},
      {"weeklyMeetingVariant", nullptr, nullptr},
      {"weeklyMeetingTemplateId", nullptr, nullptr},
      {"worshipLyricsPptxBlobId", json::object(), json(json::value_t::discarded)},
      {"serviceDate", "2026-02-30", json(json::value_t::discarded)},
      {"serviceDate", "14/06/2026", json(json::value_t::discarded)},
      {"serviceDate", "", json(json::value_t::discarded)},
      {"hiddenSections", "cover", json::array()},
      {"hiddenSections", {" cover ", 3, "", "cover", "scripture"}, {"cover", "scripture"}},
      {"sectionPptxOverrides", {{"message", "b"}, {"bad", 1}, {"", "x"}}, {{"message", "b"}}},
      {"sectionPptxOverrides", "x", json::object()},
      {"weeklyMeetingTemplates",
       {{{"id", "t"}, {"blobId", 5}}, 7},
       {{{"id", "t"}, {"label", ""}, {"blobId", "5"}}}},
      {"slideTextOverrides",
       {{{"slide", 19}, {"textIndex", 0}, {"text", "a"}},
        {{"slide", "20"}, {"textIndex", 1.0}, {"text", "b"}},
        {{"slide", 19}, {"textIndex", 0}, {"text", "c"}},
        {{"slide", 1.5}, {"textIndex", 0}, {"text", "d"}},
        {{"slide", 2}, {"textIndex", 0}}},
       {{{"slide", 20}, {"textIndex", 1}, {"text", "b"}},
        {{"slide", 19}, {"textIndex", 0}, {"text", "c"}}}},
      {"sectionAttachments",
       {{"message",
         {{{"blobId", "x"}, {"fileName", "1"}},
          {{"blobId", "y"}},
          {{"blobId", "x"}, {"fileName", "2"}},
          {{"fileName", "no blob"}}}},
        {"verse", "not a list"}},
       {{"message",
         {{{"blobId", "y"}, {"fileName", ""}, {"mimeType", ""}, {"uploadedAt", ""}},
          {{"blobId", "x"}, {"fileName", "2"}, {"mimeType", ""}, {"uploadedAt", ""}}}}}},
  };
  for (const auto& c : cases) {
    const auto out = coerce_fields({{c.field, c.sent}}, Writer::client);
    if (c.stored.is_discarded())
      EXPECT_FALSE(out.contains(c.field)) << c.field << " " << c.sent;
    else
      EXPECT_EQ(out.value(c.field, json()), c.stored) << c.field << " " << c.sent;
  }
}

TEST(RecordFields, CustomSlidesAreCutToTheirLimits) {
  json slides = json::array();
  slides.push_back({{"id", " c0 "},
                    {"afterSectionId", "cover"},
                    {"title", std::string(100, 't')},
                    {"body", "a\r\nb\rc  \n\n" + std::string(3000, 'x')}});
  slides.push_back({{"id", "c0"}, {"afterSectionId", "cover"}});  // repeated id
  slides.push_back({{"id", "c1"}, {"afterSectionId", " "}});      // no anchor
  slides.push_back({{"id", std::string(81, 'i')}, {"afterSectionId", "cover"}});
  slides.push_back({{"id", "c2"}, {"afterSectionId", "cover"}, {"body", " \n "}});
  for (int i = 3; i < 90; ++i)
    slides.push_back({{"id", "c" + std::to_string(i)}, {"afterSectionId", "cover"}});

  const auto out = coerce_fields({{"customSlides", slides}}, Writer::client)["customSlides"];
  ASSERT_EQ(out.size(), kMaxCustomSlides);
  EXPECT_EQ(out[0]["id"], "c0");
  EXPECT_EQ(out[0]["title"], std::string(80, 't'));
  const auto body = out[0]["body"].get<std::string>();
  EXPECT_EQ(body.size(), 2000u);
  EXPECT_EQ(body.substr(0, 10), "a\nb\nc  \n\nx");
  EXPECT_EQ(out[1], (json{{"id", "c2"}, {"afterSectionId", "cover"}, {"title", ""}}));

  // A cut that ends in white space must not leave it: saving the stored
  // value again would change it.
  const json edge = {{{"id", "e"},
                      {"afterSectionId", "cover"},
                      {"title", std::string(79, 't') + " tail"},
                      {"body", std::string(1999, 'b') + "\n tail"}}};
  const auto cut = coerce_fields({{"customSlides", edge}}, Writer::client);
  EXPECT_EQ(cut["customSlides"][0]["title"], std::string(79, 't'));
  EXPECT_EQ(cut["customSlides"][0]["body"], std::string(1999, 'b'));
  EXPECT_EQ(coerce_fields(cut, Writer::client), cut);
}

// A body near the size limit may repeat a few keys tens of thousands of times:
// each key is kept once, where it last occurs, with its last values, and the
// list stops at kMaxListEntries different keys.
TEST(RecordFields, LongListsOfRepeatsKeepEachKeyOnceAtItsLastPlace) {
  constexpr int kKeys = 999, kRounds = 60;
  json attachments = json::array(), texts = json::array();
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < kKeys; ++k) {
      // The last round stops halfway: the keys it repeats move to the end.
      if (round == kRounds - 1 && k == kKeys / 2) break;
      attachments.push_back(
          {{"blobId", "b" + std::to_string(k)}, {"fileName", std::to_string(round)}});
      texts.push_back({{"slide", k}, {"textIndex", 0}, {"text", std::to_string(round)}});
    }
  }
  const auto out = coerce_fields(
      {{"sectionAttachments", {{"message", attachments}}}, {"slideTextOverrides", texts}},
      Writer::client);
  const auto& kept = out["sectionAttachments"]["message"];
  const auto& overrides = out["slideTextOverrides"];
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kKeys));
  ASSERT_EQ(overrides.size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    // First the keys the last round did not reach, then those it did.
    const int k = (i + kKeys / 2) % kKeys;
    const auto round = std::to_string(k < kKeys / 2 ? kRounds - 1 : kRounds - 2);
    ASSERT_EQ(kept[i]["blobId"], "b" + std::to_string(k)) << i;
    ASSERT_EQ(kept[i]["fileName"], round) << i;
    ASSERT_EQ(overrides[i]["slide"], k) << i;
    ASSERT_EQ(overrides[i]["text"], round) << i;
  }

  json many = json::array();
  for (std::size_t k = 0; k < kMaxListEntries + 5; ++k)
    many.push_back({{"blobId", "m" + std::to_string(k)}});
  many.push_back({{"blobId", "m0"}});  // after the cap: not read
  const auto capped = coerce_fields({{"sectionAttachments", {{"message", many}}}}, Writer::client);
  const auto& list = capped["sectionAttachments"]["message"];
  ASSERT_EQ(list.size(), kMaxListEntries);
  EXPECT_EQ(list.front()["blobId"], "m0");
  EXPECT_EQ(list.back()["blobId"], "m" + std::to_string(kMaxListEntries - 1));
}

TEST(RecordFields, CutCountsUtf16UnitsAndNeverSplitsACharacter) {
  EXPECT_EQ(cut_utf16("abc", 2), "ab");
  EXPECT_EQ(cut_utf16("箴言箴言", 3), "箴言箴");
  EXPECT_EQ(cut_utf16("a😀b", 2), "a");  // the emoji needs two units
  EXPECT_EQ(cut_utf16("a😀b", 3), "a😀");
}

}  // namespace
}  // namespace pelorin::server::bulletins

namespace pelorin::server::bulletins {
namespace {

// Random values of every JSON shape, nested a little.
nlohmann::json random_value(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> kind(0, depth > 2 ? 5 : 7);
  switch (kind(rng)) {
    case 0:
      return nullptr;
    case 1:
      return rng() % 2 == 0;
    case 2:
      return static_cast<int>(rng() % 64) - 8;
    case 3:
      return (rng() % 1000) / 7.0;
    case 4: {  // texts around the cut limits, with spaces and line breaks in them
      std::string t;
      for (auto n = rng() % 3 == 0 ? 70 + rng() % 2000 : rng() % 6; n > 0; --n)
        t += " ab\r\n"[rng() % 5];
      return rng() % 4 ? t : t + " 29";
    }
    case 5:
      return std::to_string(rng() % 40);
    case 6: {
      auto a = nlohmann::json::array();
      for (auto n = rng() % 5; n > 0; --n) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      static const char* keys[] = {"id",    "afterSectionId", "title", "body",    "blobId",
                                   "slide", "textIndex",      "text",  "message", "label"};
      auto o = nlohmann::json::object();
      for (auto n = rng() % 5; n > 0; --n) o[keys[rng() % 10]] = random_value(rng, depth + 1);
      return o;
    }
  }
}

// Whatever arrives, coercion must not throw, and what it stores must come
// back unchanged when written again: the stored form is a fixed point, so a
// record read and saved by the workspace does not drift.
TEST(RecordFields, RandomBodiesCoerceToAFixedPoint) {
  static const char* fields[] = {
      "serviceDate",          "birthdayNames",           "showPreServiceChairName",
      "weeklyMeetingVariant", "weeklyMeetingTemplateId", "hiddenSections",
      "customSlides",         "weeklyMeetingTemplates",  "sectionPptxOverrides",
      "sectionAttachments",   "slideTextOverrides",      "verseOfWeek"};
  std::mt19937 rng(20260614);
  for (int i = 0; i < 3000; ++i) {
    nlohmann::json body = nlohmann::json::object();
    for (const char* f : fields)
      if (rng() % 3 == 0) body[f] = random_value(rng, 0);
    const auto once = coerce_fields(body, Writer::client);
    ASSERT_EQ(coerce_fields(once, Writer::client), once) << body;
  }
}

}  // namespace
}  // namespace pelorin::server::bulletins
