// Invitations without sockets: link lifetime and reuse, what a token reaches,
// and the Saturday round with a clock the test moves.
#include "invitations/service.h"

#include <gtest/gtest.h>

#include <atomic>

#include "bulletins/module.h"
#include "core/crypto.h"
#include "invitations/module.h"
#include "store/blob_store.h"
#include "tests/unit_store.h"
#include "uploads/module.h"

using namespace pelorin::server;
using namespace pelorin::server::invitations;

namespace {

class OutboxMailer final : public Mailer {
 public:
  bool configured() const override { return configured_; }
  Status send(const Mail& m) override {
    if (fail) return Err::email_send_failed;
    sent.push_back(m);
    return ok();
  }
  bool configured_ = true;
  bool fail = false;
  std::vector<Mail> sent;
};

void add_all_migrations(store::Store& s) {
  uploads::add_migrations(s);
  bulletins::add_migrations(s);
  invitations::add_migrations(s);
}

// Times in the church's zone, Asia/Taipei (UTC+8). 2026-06-13 is a Saturday.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kSatMidnightTaipei = 1781308800000 - 8 * kHour;
constexpr const char* kSunday = "2026-06-14";

class InvitationsUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto_init();
    db = std::make_unique<test::UnitStore>(add_all_migrations);
    blob_store = std::make_unique<store::FolderBlobStore>(db->dir() / "blobs");
    const Clock clock = [this] { return now.load(); };
    events = std::make_unique<events::Events>(db->store());
    bulletins = std::make_unique<bulletins::BulletinService>(db->store(), *events, clock);
    blobs = std::make_unique<uploads::BlobsService>(db->store(), *blob_store,
                                                    uploads::UploadLimits{}, clock);
    // No office suite here: a .ppt stays an attachment.
    service = std::make_unique<InvitationsService>(
        db->store(), *bulletins, *blobs, mailer, TokenKey(std::string(48, 'k')),
        PptConverter("/nonexistent/soffice"), ChurchClock("Asia/Taipei"),
        InvitationsConfig{"https://church.example", 0}, clock);
  }

  std::string create(const std::string& date, const Json& fields = Json::object()) {
    Json body = fields;
    body["serviceDate"] = date;
    auto r = bulletins->create(body, "u1");
    EXPECT_TRUE(r);
    return r ? r->at("id").get<std::string>() : "";
  }
  std::string set_service_fields(const std::string& id, const Json& fields) {
    auto r = bulletins->update(id, fields, bulletins::Writer::service);
    EXPECT_TRUE(r);
    return r ? r->dump() : "";
  }
  std::string token_of(const Json& reply) {
    const std::string url = reply.at("inviteUrl");
    return url.substr(url.find("token=") + 6);
  }
  Json record(const std::string& id) { return *bulletins->get(id); }

  std::atomic<long long> now{kSatMidnightTaipei - 48 * kHour};  // Thursday
  OutboxMailer mailer;
  std::unique_ptr<test::UnitStore> db;
  std::unique_ptr<store::FolderBlobStore> blob_store;
  std::unique_ptr<events::Events> events;
  std::unique_ptr<bulletins::BulletinService> bulletins;
  std::unique_ptr<uploads::BlobsService> blobs;
  std::unique_ptr<InvitationsService> service;
};

TEST_F(InvitationsUnit, LinkIsReusedWhileValidAndExpiresAWeekAfterTheService) {
  const auto id = create(kSunday);
  auto first = service->send(id, "verse_of_week", "  pastor@example.org ", "u1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->at("email"), "pastor@example.org");
  const std::string token = token_of(*first);
  EXPECT_EQ(first->at("inviteUrl"), "https://church.example/invite/verse?token=" + token);
  EXPECT_EQ(first->at("bulletin").at("versePastorInviteSentForDate"), kSunday);
  ASSERT_EQ(mailer.sent.size(), 1u);
  EXPECT_NE(mailer.sent[0].text.find(first->at("inviteUrl").get<std::string>()), std::string::npos);

  // Sent again, even to another address: the same link, so older mails work.
  auto again = service->send(id, "verse_of_week", "other@example.org", "u2");
  ASSERT_TRUE(again);
  EXPECT_EQ(token_of(*again), token);
  // The message section has a link of its own.
  auto message = service->send(id, "message", "preacher@example.org", "u1");
  ASSERT_TRUE(message);
  EXPECT_NE(token_of(*message), token);
  EXPECT_NE(message->at("inviteUrl").get<std::string>().find("/invite/message?token="),
            std::string::npos);

  // 2026-06-21 23:59:59.999 UTC is the last moment of the seventh day after.
  now = 1782086400000 - 1;
  EXPECT_TRUE(service->view(token));
  now = 1782086400000;
  EXPECT_EQ(service->view(token).error(), Err::invalid_invite_token);
  EXPECT_EQ(service->submit_verse(token, "late").error(), Err::invalid_invite_token);
  // A new invitation after expiry is a new link; the old one stays dead.
  auto renewed = service->send(id, "verse_of_week", "pastor@example.org", "u1");
  ASSERT_TRUE(renewed);
  EXPECT_NE(token_of(*renewed), token);
  EXPECT_EQ(service->view(token).error(), Err::invalid_invite_token);
}

TEST_F(InvitationsUnit, SendRefusalsRecordNothing) {
  const auto id = create(kSunday);
  struct Case {
    const char* section;
    const char* email;
    bool configured, fail;
    Err expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"verse_of_week", "   ", true, false, Err::invalid_email},
           {"verse_of_week", "a@b@c", true, false, Err::invalid_email},
           {"verse_of_week", "a@example.org\r\nBcc: x@y.z", true, false, Err::invalid_email},
           {"cover", "a@example.org", true, false, Err::invalid_request},
           {"message", "a@example.org", false, false, Err::email_not_configured},
           {"message", "a@example.org", true, true, Err::email_send_failed}}) {
    mailer.configured_ = c.configured;
    mailer.fail = c.fail;
    EXPECT_EQ(service->send(id, c.section, c.email, "u1").error(), c.expected) << c.email;
  }
  const Json r = record(id);
  EXPECT_FALSE(r.contains("messagePastorEmail"));
  EXPECT_FALSE(r.contains("messagePastorInviteSentForDate"));
  mailer.fail = false;
  EXPECT_EQ(service->send("no-such-id", "message", "a@example.org", "u1").error(), Err::not_found);
  EXPECT_TRUE(mailer.sent.empty());
}

TEST_F(InvitationsUnit, ATokenReachesOnlyItsSection) {
  const auto id = create(kSunday, {{"verseOfWeek", "John 3:16"}});
  const auto other = create("2026-06-21");
  const std::string verse = token_of(*service->send(id, "verse_of_week", "p@example.org", "u1"));
  const std::string message = token_of(*service->send(id, "message", "p@example.org", "u1"));
  const std::string other_message =
      token_of(*service->send(other, "message", "p@example.org", "u1"));
  const FileUpload deck{"deck.pptx", "", "PK deck"};
  ASSERT_TRUE(service->upload(message, deck));
  ASSERT_TRUE(service->upload(other_message, {"other.pdf", "", "other"}));
  const std::string deck_blob = record(id)["sectionPptxOverrides"]["message"];
  const std::string other_blob = record(other)["sectionAttachments"]["message"][0]["blobId"];

  // The verse view carries the verse and nothing of the files.
  const Json view = *service->view(verse);
  EXPECT_EQ(view.at("verseOfWeek"), "John 3:16");
  EXPECT_TRUE(view.at("attachments").empty());
  EXPECT_FALSE(view.contains("pptxBlobId"));
  // The message view carries the files and not the verse.
  const Json mview = *service->view(message);
  EXPECT_FALSE(mview.contains("verseOfWeek"));
  EXPECT_EQ(mview.at("pptxBlobId"), deck_blob);
  EXPECT_EQ(mview.at("pptxFileName"), "deck.pptx");

  EXPECT_EQ(service->upload(verse, deck).error(), Err::section_invite_not_supported);
  EXPECT_EQ(service->remove(verse, deck_blob).error(), Err::section_invite_not_supported);
  EXPECT_EQ(service->submit_verse(message, "x").error(), Err::section_invite_not_supported);
  EXPECT_EQ(service->file(verse, nullptr).error(), Err::not_found);
  EXPECT_EQ(service->file(verse, &deck_blob).error(), Err::not_found);
  // Another bulletin's file is out of reach, by download and by delete.
  EXPECT_EQ(service->file(message, &other_blob).error(), Err::not_found);
  EXPECT_EQ(service->remove(message, other_blob).error(), Err::not_found);
  EXPECT_EQ(record(other)["sectionAttachments"]["message"].size(), 1u);
  EXPECT_EQ(service->view("not-a-token").error(), Err::invalid_invite_token);
  EXPECT_EQ(service->view("").error(), Err::invalid_invite_token);
}

TEST_F(InvitationsUnit, UploadsFollowTheSectionRules) {
  const auto id = create(kSunday);
  const std::string message = token_of(*service->send(id, "message", "p@example.org", "u1"));
  EXPECT_EQ(service->upload(message, {"tool.exe", "", "MZ"}).error(), Err::invalid_attachment_type);
  ASSERT_TRUE(service->upload(message, {"notes.docx", "", "doc"}));
  ASSERT_TRUE(service->upload(message, {"first.pptx", "", "deck one"}));
  ASSERT_TRUE(service->upload(message, {"second.pptx", "", "deck two"}));
  // Without an office suite a .ppt is kept, but the appended slides stay.
  ASSERT_TRUE(service->upload(message, {"old.ppt", "", "binary ppt"}));
  Json r = record(id);
  const Json& list = r["sectionAttachments"]["message"];
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(r["sectionPptxOverrides"]["message"], list[2]["blobId"]);
  EXPECT_EQ(list[3]["fileName"], "old.ppt");

  // Staff delete of the appended deck removes the override with it.
  auto after = service->delete_attachment(id, "message", list[2]["blobId"]);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->at("sectionPptxOverrides").contains("message"));
  EXPECT_EQ(after->at("sectionAttachments").at("message").size(), 3u);
  EXPECT_EQ(service->delete_attachment(id, "message", "gone").error(), Err::not_found);

  // Other sections take a presentation only.
  EXPECT_EQ(service->add_attachment(id, "cover", {"a.pdf", "", "x"}, "u1").error(),
            Err::invalid_attachment_type);
  auto cover = service->add_attachment(id, "cover", {"c.PPTX", "", "cover deck"}, "u1");
  ASSERT_TRUE(cover);
  EXPECT_TRUE(cover->at("sectionPptxOverrides").contains("cover"));
}

TEST_F(InvitationsUnit, SaturdayRoundOncePerServiceDateWhileAnAddressIsSet) {
  const Json both = {{"versePastorEmail", "pastor@example.org"},
                     {"messagePastorEmail", "preacher@example.org"}};
  struct Case {
    const char* name;
    std::int64_t at;  // since Saturday 00:00 church time
    Json fields;
    std::size_t mails;
  };
  const std::int64_t nine = 9 * kHour;
  for (const Case& c : std::initializer_list<Case>{
           {"Saturday 08:59", nine - 60'000, both, 0},
           {"Saturday 09:00", nine, both, 2},
           {"Sunday 09:00", nine + 24 * kHour, both, 0},
           {"Friday 09:00", nine - 24 * kHour, both, 0},
           {"no address", nine, Json::object(), 0},
           {"only the verse address", nine, {{"versePastorEmail", "pastor@example.org"}}, 1},
           {"already sent for the date",
            nine,
            {{"versePastorEmail", "a@example.org"},
             {"versePastorInviteSentForDate", kSunday},
             {"messagePastorEmail", "b@example.org"},
             {"messagePastorInviteSentForDate", "2026-06-07"}},
            1},
           {"e-mail cleared", nine, {{"versePastorEmail", ""}, {"messagePastorEmail", "  "}}, 0},
           {"down at 09:00, started at 10:30", nine + 90 * 60'000, both, 2}}) {
    const auto id = create(kSunday);
    set_service_fields(id, c.fields);
    const auto next = create("2026-06-21", both);  // next week's bulletin is not due yet
    now = kSatMidnightTaipei + c.at;
    EXPECT_EQ(service->run_saturday(), static_cast<int>(c.mails)) << c.name;
    EXPECT_EQ(mailer.sent.size(), c.mails) << c.name;
    // A second round the same day sends nothing more.
    now += 30'000;
    EXPECT_EQ(service->run_saturday(), 0) << c.name;
    if (c.mails > 0) {
      const Json r = record(id);
      EXPECT_EQ(r.value("versePastorInviteSentForDate", ""),
                c.fields.contains("versePastorEmail") ? kSunday : "")
          << c.name;
    }
    mailer.sent.clear();
    ASSERT_TRUE(bulletins->remove(id));
    ASSERT_TRUE(bulletins->remove(next));
  }
}

TEST_F(InvitationsUnit, FailedSaturdayMailIsRetriedNextRound) {
  const auto id = create(kSunday, {{"versePastorEmail", "pastor@example.org"}});
  now = kSatMidnightTaipei + 9 * kHour;
  mailer.fail = true;
  EXPECT_EQ(service->run_saturday(), 0);
  EXPECT_FALSE(record(id).contains("versePastorInviteSentForDate"));
  mailer.fail = false;
  EXPECT_EQ(service->run_saturday(), 1);
  EXPECT_EQ(record(id)["versePastorInviteSentForDate"], kSunday);
}

}  // namespace
