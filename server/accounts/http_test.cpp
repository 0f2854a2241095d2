// Accounts and users over real HTTP against the real binary.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;

namespace {

class AccountsHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static TestServer* server;
};
TestServer* AccountsHttp::server = nullptr;

std::vector<std::string> outbox(const TestServer& s) {
  std::vector<std::string> mails;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(s.mail_dir(), ec)) {
    if (e.path().extension() != ".eml") continue;
    std::ifstream in(e.path());
    mails.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return mails;
}

}  // namespace

TEST_F(AccountsHttp, FirstAccountAdministersLaterOnesAreMembers) {
  const Json first = server->register_user("first@example.org");
  EXPECT_EQ(first["user"]["role"], "admin");
  EXPECT_FALSE(first["token"].get<std::string>().empty());
  EXPECT_FALSE(first["refreshToken"].get<std::string>().empty());
  EXPECT_TRUE(std::regex_match(first["expiresAt"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  const Json second = server->register_user("second@example.org");
  EXPECT_EQ(second["user"]["role"], "member");
  EXPECT_EQ(second["user"]["lastName"], "");

  // The address is unique without regard to case.
  const auto dup = server->send(
      "POST", "/v1/auth/register",
      {{"email", " SECOND@Example.org "}, {"password", "12345678"}, {"firstName", "X"}});
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(dup.error(), "email_already_exists");
}

TEST_F(AccountsHttp, RegistrationRefusesBadInputWithItsCode) {
  struct Case {
    Json body;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {{{"email", "not-an-address"}, {"password", "12345678"}, {"firstName", "A"}},
       400,
       "invalid_email"},
      {{{"email", "a@b"}, {"password", "12345678"}, {"firstName", "A"}}, 400, "invalid_email"},
      {{{"email", "short@example.org"}, {"password", "1234567"}, {"firstName", "A"}},
       400,
       "weak_password"},
      {{{"email", "noname@example.org"}, {"password", "12345678"}, {"firstName", "   "}},
       400,
       "invalid_first_name"},
      {{{"email", "long@example.org"},
        {"password", "12345678"},
        {"firstName", "A"},
        {"lastName", std::string(101, 'x')}},
       400,
       "invalid_last_name"},
      {{{"email", 42}, {"password", "12345678"}, {"firstName", "A"}}, 400, "invalid_email"},
  };
  for (const auto& c : cases) {
    const auto r = server->send("POST", "/v1/auth/register", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.error(), c.code) << c.body.dump();
  }
  const auto malformed = server->call({"POST", "/v1/auth/register", "{\"email\":", "", {}});
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.error(), "invalid_json");
}

TEST_F(AccountsHttp, SignInSessionAndRotatingRenewal) {
  server->register_user("signin@example.org", "right password");
  const auto wrong = server->send("POST", "/v1/auth/login",
                                  {{"email", "signin@example.org"}, {"password", "wrong pass"}});
  EXPECT_EQ(wrong.error(), "invalid_credentials");
  EXPECT_NE(wrong.status, 401);  // 401 would make the client try a renewal
  EXPECT_EQ(server
                ->send("POST", "/v1/auth/login",
                       {{"email", "nobody@example.org"}, {"password", "right password"}})
                .error(),
            "invalid_credentials");

  const auto login = server->send(
      "POST", "/v1/auth/login", {{"email", "SignIn@example.org"}, {"password", "right password"}});
  ASSERT_EQ(login.status, 200) << login.body;
  const Json s = login.json();
  const auto session = server->get("/v1/auth/session", s["token"]);
  ASSERT_EQ(session.status, 200);
  EXPECT_EQ(session.json()["user"]["email"], "signin@example.org");
  EXPECT_EQ(session.json()["expiresAt"], s["expiresAt"]);
  EXPECT_EQ(session.header("cache-control"), "no-store");

  const auto renewed =
      server->send("POST", "/v1/auth/refresh", {{"refreshToken", s["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  const Json r = renewed.json();
  EXPECT_NE(r["refreshToken"], s["refreshToken"]);
  EXPECT_EQ(server->get("/v1/auth/session", r["token"]).status, 200);

  // A second window renewing with the same stored token moments later still succeeds.
  EXPECT_EQ(server->send("POST", "/v1/auth/refresh", {{"refreshToken", s["refreshToken"]}}).status,
            200);

  for (const Json& bad :
       {Json{{"refreshToken", "made-up"}}, Json{{"refreshToken", ""}}, Json::object()}) {
    const auto refused = server->send("POST", "/v1/auth/refresh", bad);
    EXPECT_EQ(refused.status, 401) << bad.dump();
    EXPECT_EQ(refused.error(), "invalid_refresh_token");
  }
  EXPECT_EQ(server->get("/v1/auth/session").status, 401);
  EXPECT_EQ(server->get("/v1/auth/session", "made-up").status, 401);
}

TEST_F(AccountsHttp, ForgottenPasswordMailsALinkAndTheLinkWorksOnce) {
  server->register_user("forgot@example.org", "old password");
  const auto before = outbox(*server).size();
  EXPECT_EQ(
      server->send("POST", "/v1/auth/forgot-password", {{"email", "unknown@example.org"}}).status,
      200);
  EXPECT_EQ(outbox(*server).size(), before);  // same answer, but nothing sent
  EXPECT_EQ(server->send("POST", "/v1/auth/forgot-password", {{"email", "bad"}}).error(),
            "invalid_email");

  ASSERT_EQ(
      server->send("POST", "/v1/auth/forgot-password", {{"email", "Forgot@example.org"}}).status,
      200);
  const auto mails = outbox(*server);
  ASSERT_EQ(mails.size(), before + 1);
  std::smatch m;
  std::string mail;
  for (const auto& text : mails) {
    if (text.find("To: forgot@example.org") != std::string::npos) mail = text;
  }
  ASSERT_TRUE(std::regex_search(
      mail, m, std::regex(R"((http://[^\s]+)/reset-password\?token=([A-Za-z0-9_-]+))")));
  EXPECT_EQ(m[1].str(), server->base_url());
  const std::string token = m[2];

  EXPECT_EQ(
      server->send("POST", "/v1/auth/reset-password", {{"token", token}, {"password", "short"}})
          .error(),
      "weak_password");
  EXPECT_EQ(server
                ->send("POST", "/v1/auth/reset-password",
                       {{"token", token}, {"password", "new password"}})
                .status,
            200);
  EXPECT_EQ(server
                ->send("POST", "/v1/auth/reset-password",
                       {{"token", token}, {"password", "other password"}})
                .error(),
            "invalid_reset_token");
  EXPECT_EQ(server
                ->send("POST", "/v1/auth/login",
                       {{"email", "forgot@example.org"}, {"password", "old password"}})
                .error(),
            "invalid_credentials");
  EXPECT_EQ(server
                ->send("POST", "/v1/auth/login",
                       {{"email", "forgot@example.org"}, {"password", "new password"}})
                .status,
            200);
}

TEST_F(AccountsHttp, AdminScreenRules) {
  const std::string admin = server->admin_token();
  const Json me = server->get("/v1/auth/session", admin).json()["user"];
  const Json member = server->register_user("member-rules@example.org")["user"];
  const Json other_admin = server->register_user("other-admin@example.org")["user"];
  const std::string member_path = "/v1/admin/users/" + member["id"].get<std::string>();
  ASSERT_EQ(server
                ->send("PATCH", "/v1/admin/users/" + other_admin["id"].get<std::string>(),
                       {{"role", "admin"}}, admin)
                .status,
            200);

  const auto list = server->get("/v1/admin/users", admin);
  ASSERT_EQ(list.status, 200);
  bool found = false;
  const Json users = list.json()["users"];
  for (const auto& u : users) {
    if (u["id"] == member["id"]) found = u.contains("createdAt");
  }
  EXPECT_TRUE(found);

  const auto renamed =
      server->send("PATCH", member_path,
                   {{"firstName", "  Mary "}, {"lastName", ""}, {"role", "creator"}}, admin);
  ASSERT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_EQ(renamed.json()["user"]["firstName"], "Mary");
  EXPECT_EQ(renamed.json()["user"]["role"], "creator");

  struct Case {
    std::string path;
    std::string method;
    Json body;
    int status;
    const char* code;
  };
  const std::string me_path = "/v1/admin/users/" + me["id"].get<std::string>();
  const std::string admin_path = "/v1/admin/users/" + other_admin["id"].get<std::string>();
  const std::vector<Case> cases = {
      {member_path, "PATCH", {{"role", "pastor"}}, 400, "invalid_role"},
      {member_path, "PATCH", {{"firstName", ""}}, 400, "invalid_first_name"},
      {member_path, "PATCH", {{"firstName", 7}}, 400, "invalid_first_name"},
      {me_path, "PATCH", {{"role", "member"}}, 403, "cannot_change_own_role"},
      {admin_path, "PATCH", {{"role", "member"}}, 403, "cannot_change_admin_role"},
      {"/v1/admin/users/nobody", "PATCH", {{"firstName", "X"}}, 404, "user_not_found"},
      {me_path, "DELETE", nullptr, 403, "cannot_delete_self"},
      {admin_path, "DELETE", nullptr, 403, "cannot_change_admin_role"},
      {"/v1/admin/users/nobody", "DELETE", nullptr, 404, "user_not_found"},
  };
  for (const auto& c : cases) {
    const auto r = server->send(c.method, c.path, c.body, admin);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.body.dump();
    EXPECT_EQ(r.error(), c.code) << c.method << " " << c.body.dump();
  }
  // An administrator's name can still be edited.
  EXPECT_EQ(server->send("PATCH", admin_path, {{"firstName", "Renamed"}}, admin).status, 200);

  // Deleting a user ends that user's sessions at once.
  const Json victim = server->register_user("victim@example.org");
  const std::string victim_token = victim["token"];
  ASSERT_EQ(server->get("/v1/auth/session", victim_token).status, 200);
  EXPECT_EQ(server
                ->send("DELETE", "/v1/admin/users/" + victim["user"]["id"].get<std::string>(),
                       nullptr, admin)
                .status,
            200);
  EXPECT_EQ(server->get("/v1/auth/session", victim_token).status, 401);
  EXPECT_EQ(
      server->send("POST", "/v1/auth/refresh", {{"refreshToken", victim["refreshToken"]}}).status,
      401);
}

TEST_F(AccountsHttp, OperatorCommandsAddUsersAndKeys) {
  std::string out;
  ASSERT_EQ(
      server->run_command({"users", "add", "--email", "op@example.org", "--role", "worship_team"},
                          "operator secret\n", &out),
      0);
  const auto login = server->send("POST", "/v1/auth/login",
                                  {{"email", "op@example.org"}, {"password", "operator secret"}});
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_EQ(login.json()["user"]["role"], "worship_team");
  EXPECT_NE(server->run_command({"users", "add", "--email", "op2@example.org", "--role", "pope"},
                                "operator secret\n", nullptr),
            0);

  ASSERT_EQ(
      server->run_command({"api-keys", "add", "--role", "admin", "--label", "test"}, "", &out), 0);
  const std::string key = out.substr(0, out.find('\n'));
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(server->get("/v1/admin/users", key).status, 200);
  // The session check is for people; a key has no user behind it.
  EXPECT_EQ(server->get("/v1/auth/session", key).status, 401);

  // The operator lists keys (never the key itself) and revokes one by its id.
  ASSERT_EQ(server->run_command({"api-keys", "list"}, "", &out), 0);
  EXPECT_EQ(out.find(key), std::string::npos);
  const auto line = out.find("\tadmin\t");
  ASSERT_NE(line, std::string::npos) << out;
  EXPECT_NE(out.find("\ttest\n"), std::string::npos) << out;
  const std::string id = out.substr(out.rfind('\n', line) + 1, 12);
  EXPECT_NE(server->run_command({"api-keys", "revoke", "--id", "0123456789ab"}, "", nullptr), 0);
  ASSERT_EQ(server->run_command({"api-keys", "revoke", "--id", id}, "", &out), 0) << id;
  EXPECT_EQ(server->get("/v1/admin/users", key).status, 401);
}

TEST(AccountsLimits, SignInAttemptsAreRateLimitedPerAddress) {
  TestServer server({"--rate-limit-address", "3", "--rate-limit-email", "2"});
  server.start();
  std::vector<std::string> codes;
  for (int i = 0; i < 4; ++i) {
    codes.push_back(
        server
            .send("POST", "/v1/auth/login",
                  {{"email", "x" + std::to_string(i) + "@example.org"}, {"password", "whatever1"}})
            .error());
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"invalid_credentials", "invalid_credentials",
                                             "invalid_credentials", "rate_limit_exceeded"}));
  const auto limited =
      server.send("POST", "/v1/auth/forgot-password", {{"email", "x@example.org"}});
  EXPECT_EQ(limited.status, 429);
}

TEST(AccountsMail, WithoutMailSettingsResetIsRefusedForEveryAddress) {
  // --mail-dir "" switches the outbox off again.
  TestServer server({"--mail-dir", ""});
  server.start();
  const auto r = server.send("POST", "/v1/auth/forgot-password", {{"email", "anyone@example.org"}});
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.error(), "email_not_configured");
}

TEST(AccountsExpiry, AnExpiredAccessTokenIs401AndRenewalRecovers) {
  TestServer server({"--access-token-ttl", "1"});
  server.start();
  const Json s = server.register_user("short@example.org");
  EXPECT_EQ(server.get("/v1/admin/users", s["token"]).status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const auto expired = server.get("/v1/admin/users", s["token"]);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.error(), "unauthorized");
  const auto renewed =
      server.send("POST", "/v1/auth/refresh", {{"refreshToken", s["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(server.get("/v1/admin/users", renewed.json()["token"]).status, 200);
}
