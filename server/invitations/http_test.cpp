// Invitations and section attachments over real HTTP against the real binary
// (SQLite, or PostgreSQL when the suite is pointed at one), mail in the outbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;

namespace {

const std::string kBoundary = "----pelorin-invite-boundary";
// Far ahead, so links made today stay valid for the whole run.
constexpr const char* kDate = "2099-06-14";

std::string form(const std::string& file_name, const std::string& content) {
  std::string quoted;  // a quoted-string, as browsers send names with quotes
  for (char c : file_name) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
         quoted + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" +
         kBoundary + "--\r\n";
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class InvitationsHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
    manager = new std::string(server->token_for("creator"));
    team = new std::string(server->token_for("worship_team"));
  }
  static void TearDownTestSuite() {
    delete manager;
    delete team;
    delete server;
  }

  static std::string create(const std::string& date) {
    const auto r = server->send("POST", "/v1/bulletins", {{"serviceDate", date}}, *manager);
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["bulletin"]["id"];
  }
  static HttpResult invite(const std::string& id, const std::string& section,
                           const std::string& email, const std::string& token) {
    return server->send("POST", "/v1/bulletins/" + id + "/sections/" + section + "/invite",
                        {{"email", email}}, token);
  }
  static std::string token_of(const HttpResult& r) {
    const std::string url = r.json()["inviteUrl"];
    return url.substr(url.find("token=") + 6);
  }
  // Invitee calls carry a stale bearer on purpose: a browser may hold one.
  static HttpResult as_invitee(const std::string& method, const std::string& path,
                               const std::string& body = "",
                               std::vector<std::string> headers = {}) {
    return server->call({method, path, body, "stale-or-foreign-token", std::move(headers)});
  }
  static HttpResult upload(const std::string& path, const std::string& name,
                           const std::string& bytes, const std::string& token = "") {
    return server->call({"POST",
                         path,
                         form(name, bytes),
                         token,
                         {"Content-Type: multipart/form-data; boundary=" + kBoundary}});
  }
  static Json record(const std::string& id) {
    return server->get("/v1/bulletins/" + id, *manager).json()["bulletin"];
  }
  // The newest mail in the outbox.
  static std::string last_mail() {
    fs::path newest;
    for (const auto& e : fs::directory_iterator(server->mail_dir()))
      if (e.path().extension() == ".eml" && (newest.empty() || e.path() > newest))
        newest = e.path();
    return newest.empty() ? "" : read_file(newest);
  }

  static TestServer* server;
  static std::string* manager;
  static std::string* team;
};
TestServer* InvitationsHttp::server = nullptr;
std::string* InvitationsHttp::manager = nullptr;
std::string* InvitationsHttp::team = nullptr;

TEST_F(InvitationsHttp, VerseInvitationMailedAndFilledWithoutSigningIn) {
  const auto id = create(kDate);
  EXPECT_EQ(invite(id, "verse_of_week", "pastor@example.org", *team).error(), "bulletin_forbidden");
  EXPECT_EQ(invite(id, "verse_of_week", "   ", *manager).error(), "invalid_email");
  EXPECT_EQ(invite("no-such-bulletin", "verse_of_week", "p@example.org", *manager).status, 404);

  const auto sent = invite(id, "verse_of_week", "pastor@example.org", *manager);
  ASSERT_EQ(sent.status, 200) << sent.body;
  const Json reply = sent.json();
  EXPECT_EQ(reply["email"], "pastor@example.org");
  EXPECT_EQ(reply["bulletin"]["versePastorEmail"], "pastor@example.org");
  EXPECT_EQ(reply["bulletin"]["versePastorInviteSentForDate"], kDate);
  const std::string url = reply["inviteUrl"];
  EXPECT_EQ(url.rfind(server->base_url() + "/invite/verse?token=", 0), 0u) << url;
  EXPECT_NE(last_mail().find(url), std::string::npos);
  const std::string token = token_of(sent);
  const std::string base = "/v1/bulletins/section-invite/" + token;

  const Json view = as_invitee("GET", base).json();
  EXPECT_EQ(view, Json({{"sectionId", "verse_of_week"},
                        {"serviceDate", kDate},
                        {"verseOfWeek", ""},
                        {"attachments", Json::array()},
                        {"hasPptxOverride", false}}));
  const std::string stamp = record(id)["updatedAt"];
  EXPECT_EQ(as_invitee("POST", base + "/verse", R"({"verseOfWeek":"  "})").error(),
            "verse_required");
  EXPECT_EQ(as_invitee("POST", base + "/verse", R"({"verseOfWeek":" Ps 23:1 "})").status, 200);
  const Json after = record(id);
  EXPECT_EQ(after["verseOfWeek"], "Ps 23:1");
  EXPECT_NE(after["updatedAt"], stamp);

  // The verse link reaches neither the files of the section nor anything else.
  EXPECT_EQ(upload(base + "/pptx", "deck.pptx", "PK").error(), "section_invite_not_supported");
  EXPECT_EQ(as_invitee("GET", base + "/pptx").status, 404);
  EXPECT_EQ(as_invitee("GET", "/v1/bulletins/section-invite/" + token + "x").error(),
            "invalid_invite_token");
  EXPECT_EQ(as_invitee("GET", "/v1/bulletins/" + id).status, 401);
}

TEST_F(InvitationsHttp, MessageFilesUploadedDownloadedAndDeletedByLink) {
  const auto id = create("2099-06-21");
  const auto other = create("2099-06-28");
  const auto sent = invite(id, "message", "preacher@example.org", *manager);
  ASSERT_EQ(sent.status, 200) << sent.body;
  EXPECT_NE(sent.json()["inviteUrl"].get<std::string>().find("/invite/message?token="),
            std::string::npos);
  const std::string base = "/v1/bulletins/section-invite/" + token_of(sent);
  const std::string other_base =
      "/v1/bulletins/section-invite/" + token_of(invite(other, "message", "p@x.org", *manager));

  EXPECT_EQ(upload(base + "/pptx", "setup.exe", "MZ").error(), "invalid_attachment_type");
  EXPECT_EQ(as_invitee("POST", base + "/pptx", "no form").error(), "missing_file");
  ASSERT_EQ(upload(base + "/pptx", "handout.pdf", "%PDF-1.4").status, 200);
  ASSERT_EQ(upload(base + "/pptx", "講道 \"A\".pptx", "PK deck").status, 200);
  ASSERT_EQ(upload(other_base + "/pptx", "theirs.pdf", "%PDF other").status, 200);

  const Json view = as_invitee("GET", base).json();
  ASSERT_EQ(view["attachments"].size(), 2u);
  EXPECT_FALSE(view.contains("verseOfWeek"));
  const std::string deck = view["attachments"][1]["blobId"];
  EXPECT_EQ(view["pptxBlobId"], deck);
  EXPECT_EQ(view["hasPptxOverride"], true);
  EXPECT_EQ(view["pptxFileName"], "講道 \"A\".pptx");
  EXPECT_FALSE(view["pptxUploadedAt"].get<std::string>().empty());
  EXPECT_EQ(record(id)["sectionPptxOverrides"]["message"], deck);

  // Plain links: the bytes with the name to save them under.
  const auto current = as_invitee("GET", base + "/pptx");
  EXPECT_EQ(current.body, "PK deck");
  EXPECT_NE(current.header("content-disposition").find("filename*=UTF-8''%E8%AC%9B"),
            std::string::npos);
  const std::string handout = view["attachments"][0]["blobId"];
  EXPECT_EQ(as_invitee("GET", base + "/attachments/" + handout).body, "%PDF-1.4");
  // Another bulletin's file is neither readable nor deletable with this link.
  const std::string theirs = as_invitee("GET", other_base).json()["attachments"][0]["blobId"];
  EXPECT_EQ(as_invitee("GET", base + "/attachments/" + theirs).status, 404);
  EXPECT_EQ(as_invitee("DELETE", base + "/attachments/" + theirs).status, 404);
  EXPECT_EQ(as_invitee("GET", other_base).json()["attachments"].size(), 1u);

  ASSERT_EQ(as_invitee("DELETE", base + "/attachments/" + deck).status, 200);
  const Json after = as_invitee("GET", base).json();
  EXPECT_EQ(after["attachments"].size(), 1u);
  EXPECT_EQ(after["hasPptxOverride"], false);
  EXPECT_FALSE(record(id)["sectionPptxOverrides"].contains("message"));
}

TEST_F(InvitationsHttp, StaffAttachmentsAnswerTheRecordAndItsSectionMembers) {
  const auto id = create("2099-07-05");
  const std::string path = "/v1/bulletins/" + id + "/sections/message/attachments";
  EXPECT_EQ(upload(path, "a.pdf", "x", *team).error(), "bulletin_forbidden");
  EXPECT_EQ(upload(path, "a.pdf", "x").status, 401);
  EXPECT_EQ(upload(path, "virus.exe", "MZ", *manager).error(), "invalid_attachment_type");
  ASSERT_EQ(upload(path, "notes.docx", "doc", *manager).status, 200);
  const auto r = upload(path, "slides.pptx", "PK slides", *manager);
  ASSERT_EQ(r.status, 200) << r.body;
  const Json j = r.json();
  const std::string deck = j["sectionPptxOverrides"]["message"];
  EXPECT_EQ(j["sectionAttachments"]["message"].size(), 2u);
  EXPECT_EQ(j["bulletin"]["sectionPptxOverrides"]["message"], deck);
  EXPECT_EQ(j["sectionAttachments"]["message"][1]["fileName"], "slides.pptx");

  EXPECT_EQ(server->call({"DELETE", path + "/" + deck, "", *team}).error(), "bulletin_forbidden");
  const auto del = server->call({"DELETE", path + "/" + deck, "", *manager});
  ASSERT_EQ(del.status, 200) << del.body;
  EXPECT_FALSE(del.json()["sectionPptxOverrides"].contains("message"));
  EXPECT_EQ(del.json()["sectionAttachments"]["message"].size(), 1u);
  EXPECT_EQ(server->call({"DELETE", path + "/" + deck, "", *manager}).status, 404);
}

TEST_F(InvitationsHttp, LinkOfAPastServiceIsExpired) {
  const auto id = create("2020-01-05");
  const auto sent = invite(id, "verse_of_week", "pastor@example.org", *manager);
  ASSERT_EQ(sent.status, 200);
  const std::string base = "/v1/bulletins/section-invite/" + token_of(sent);
  EXPECT_EQ(as_invitee("GET", base).error(), "invalid_invite_token");
  EXPECT_EQ(as_invitee("POST", base + "/verse", R"({"verseOfWeek":"x"})").error(),
            "invalid_invite_token");
  EXPECT_EQ(record(id).value("verseOfWeek", ""), "");
}

// A binary .ppt becomes the appended .pptx when an office suite is installed.
TEST_F(InvitationsHttp, PptConvertedToPptxWithTheOfficeSuite) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no office suite installed";
  const fs::path dir = make_temp_dir("pelorin-ppt-fixture-");
  fs::copy_file(fs::path(PELORIN_PPTX_FIXTURES) / "pptxgenjs.pptx", dir / "deck.pptx");
  const std::string cmd = "cd '" + dir.string() +
                          "' && soffice --headless -env:UserInstallation=file://" + dir.string() +
                          "/profile --convert-to ppt deck.pptx >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string ppt = read_file(dir / "deck.ppt");
  ASSERT_FALSE(ppt.empty());

  const auto id = create("2099-07-12");
  const auto r = upload("/v1/bulletins/" + id + "/sections/message/attachments", "old deck.ppt",
                        ppt, *manager);
  ASSERT_EQ(r.status, 200) << r.body;
  const Json j = r.json();
  // The .ppt stays the attachment; the slides are a new .pptx.
  ASSERT_EQ(j["sectionAttachments"]["message"].size(), 1u);
  EXPECT_EQ(j["sectionAttachments"]["message"][0]["fileName"], "old deck.ppt");
  const std::string pptx = j["sectionPptxOverrides"]["message"];
  EXPECT_NE(pptx, j["sectionAttachments"]["message"][0]["blobId"]);
  const auto bytes = server->get("/v1/blobs/" + pptx + "/content", *manager);
  EXPECT_EQ(bytes.body.substr(0, 2), "PK");
  EXPECT_NE(bytes.header("content-disposition").find("old deck.pptx"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
