// Theme options and holiday templates over real HTTP against the real binary
// (SQLite, or PostgreSQL when the suite is pointed at one): shapes, codes,
// permissions, and how a bulletin follows the templates.
#include <gtest/gtest.h>

#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

const std::string kBoundary = "----pelorin-themes-boundary";

class ThemesHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
    admin = server->admin_token();
    creator = server->token_for("creator");
    staff = server->token_for("worship_team");
    member = server->token_for("member");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  static std::string upload(const std::string& content) {
    const std::string body =
        "--" + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; "
        "filename=\"t.pptx\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
        content + "\r\n--" + kBoundary + "--\r\n";
    const auto r = server->call({"POST",
                                 "/v1/uploads",
                                 body,
                                 creator,
                                 {"Content-Type: multipart/form-data; boundary=" + kBoundary}});
    EXPECT_EQ(r.status / 100, 2) << r.body;
    return r.json().value("blobId", "");
  }
  static Json catalogue() {
    const auto r = server->get("/v1/bulletins/holiday-templates", staff);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }

  static TestServer* server;
  static std::string admin, creator, staff, member;
};
TestServer* ThemesHttp::server = nullptr;
std::string ThemesHttp::admin, ThemesHttp::creator, ThemesHttp::staff, ThemesHttp::member;

TEST_F(ThemesHttp, EveryRequestAnswersItsShapeCodesAndPermissions) {
  const auto empty = catalogue();
  EXPECT_TRUE(empty["templates"].is_object());
  EXPECT_TRUE(empty["options"].is_array());

  const auto blob = upload("lantern deck");
  const auto added =
      server->send("POST", "/v1/bulletins/theme-options",
                   {{"kind", "holiday"}, {"title", "Lantern Festival"}, {"blobId", blob}}, creator);
  ASSERT_EQ(added.status, 201) << added.body;
  const auto option = added.json()["option"];
  const auto key = option["key"].get<std::string>();
  EXPECT_EQ(
      option,
      (Json{{"key", key}, {"kind", "holiday"}, {"title", "Lantern Festival"}, {"blobId", blob}}));

  struct Case {
    const char* what;
    Call call;
    long status;
    const char* error;
  } cases[] = {
      {"member cannot read",
       {"GET", "/v1/bulletins/holiday-templates", "", member},
       403,
       "bulletin_forbidden"},
      {"staff cannot add",
       {"POST", "/v1/bulletins/theme-options", "{}", staff},
       403,
       "bulletin_forbidden"},
      {"staff cannot set",
       {"PUT", "/v1/bulletins/holiday-templates/easter", "{}", staff},
       403,
       "bulletin_forbidden"},
      {"no credentials", {"GET", "/v1/bulletins/holiday-templates", "", ""}, 401, "unauthorized"},
      {"blank title",
       {"POST", "/v1/bulletins/theme-options",
        R"({"kind":"activity","title":"  ","blobId":")" + blob + "\"}", creator},
       400,
       "theme_title_required"},
      {"bad kind",
       {"POST", "/v1/bulletins/theme-options", R"({"kind":"x","title":"a","blobId":"b"})", creator},
       400,
       "invalid_theme_kind"},
      {"unknown blob",
       {"POST", "/v1/bulletins/theme-options", R"({"kind":"activity","title":"a","blobId":"nope"})",
        creator},
       404,
       "unknown_blob_id"},
      {"malformed", {"POST", "/v1/bulletins/theme-options", "[", creator}, 400, "invalid_json"},
      {"template of unknown key",
       {"PUT", "/v1/bulletins/holiday-templates/birthday", R"({"blobId":null})", creator},
       400,
       "invalid_holiday"},
      {"template without blobId",
       {"PUT", "/v1/bulletins/holiday-templates/easter", "{}", creator},
       400,
       "invalid_blob_id"},
      {"rename a built-in",
       {"PATCH", "/v1/bulletins/theme-options/christmas", R"({"title":"x"})", creator},
       400,
       "invalid_theme_option"},
      {"rename a missing option",
       {"PATCH", "/v1/bulletins/theme-options/custom_missing", R"({"title":"x"})", creator},
       404,
       "theme_option_not_found"},
      {"delete a built-in",
       {"DELETE", "/v1/bulletins/theme-options/easter", "", creator},
       400,
       "invalid_theme_option"},
  };
  for (const auto& c : cases) {
    const auto r = server->call(c.call);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }

  EXPECT_EQ(
      server->send("PATCH", "/v1/bulletins/theme-options/" + key, {{"title", "Lanterns"}}, creator)
              .status /
          100,
      2);
  const auto after = catalogue();
  EXPECT_EQ(after["options"][0]["title"], "Lanterns");
  EXPECT_EQ(after["templates"][key], blob);
}

TEST_F(ThemesHttp, BulletinsFollowTheTemplatesAndLoseADeletedChoice) {
  const auto edited = upload("edited christmas");
  const auto b = server->send("POST", "/v1/bulletins", {{"serviceDate", "2031-12-21"}}, creator)
                     .json()["bulletin"];
  const auto path = "/v1/bulletins/" + b["id"].get<std::string>();
  auto r = server->send("PATCH", path,
                        {{"holidayCelebration", "christmas"}, {"activitySelection", "baptism"}},
                        creator);
  EXPECT_EQ(r.json()["bulletin"]["holidayCelebrationBlobId"], nullptr);

  // An edited template reaches the bulletin on its next read; baptism never gets one.
  ASSERT_EQ(server->send("PUT", "/v1/bulletins/holiday-templates/christmas", {{"blobId", edited}},
                         creator)
                    .status /
                100,
            2);
  r = server->get(path, staff);
  EXPECT_EQ(r.json()["bulletin"]["holidayCelebrationBlobId"], edited);
  EXPECT_EQ(r.json()["bulletin"]["activityBlobId"], nullptr);
  ASSERT_EQ(server->send("PUT", "/v1/bulletins/holiday-templates/christmas", {{"blobId", nullptr}},
                         creator)
                    .status /
                100,
            2);
  EXPECT_EQ(server->get(path, staff).json()["bulletin"]["holidayCelebrationBlobId"], nullptr);

  // A user option: the bulletin that chose it gets its upload, and goes back to
  // none (with a new stamp) when the option is deleted.
  const auto own = upload("camp deck");
  const auto key = server
                       ->send("POST", "/v1/bulletins/theme-options",
                              {{"kind", "activity"}, {"title", "Camp"}, {"blobId", own}}, creator)
                       .json()["option"]["key"]
                       .get<std::string>();
  r = server->send("PATCH", path, {{"activitySelection", key}}, creator);
  EXPECT_EQ(r.json()["bulletin"]["activityBlobId"], own);
  const auto stamp = r.json()["bulletin"]["updatedAt"];
  ASSERT_EQ(
      server->call({"DELETE", "/v1/bulletins/theme-options/" + key, "", creator}).status / 100, 2);
  const auto cleared = server->get(path, staff).json()["bulletin"];
  EXPECT_EQ(cleared["activitySelection"], "");
  EXPECT_EQ(cleared["activityBlobId"], nullptr);
  EXPECT_EQ(cleared["holidayCelebration"], "christmas");
  EXPECT_NE(cleared["updatedAt"], stamp);
  EXPECT_EQ(catalogue()["templates"].count(key), 0u);
}

}  // namespace
