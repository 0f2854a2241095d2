// Faults: a killed server keeps every acknowledged write; bad input changes
// nothing; a stream of random and mutated requests does not bring it down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "tests/server_fixture.h"

using namespace pelorin::test;
using Clock = std::chrono::steady_clock;

TEST(Faults, KillDuringAStreamOfPatchesLosesNoAcknowledgedWrite) {
  TestServer server;
  server.start();
  const std::string token = server.token_for("creator");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-01-06"}}, token);
  ASSERT_TRUE(created.status == 200 || created.status == 201) << created.body;
  const std::string path = "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>();

  std::atomic<int> acknowledged{-1};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      const auto r =
          server.send("PATCH", path, {{"verseOfWeek", "verse " + std::to_string(i)}}, token);
      if (r.status != 200) break;  // the server is gone
      acknowledged = i;
    }
  });
  while (acknowledged < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.kill_hard();
  stop = true;
  writer.join();
  const int last = acknowledged;

  server.start();
  const auto after = server.get(path, token);
  ASSERT_EQ(after.status, 200) << after.body;
  const std::string verse = after.json()["bulletin"]["verseOfWeek"];
  // The last acknowledged write, or the one in flight when the process died.
  EXPECT_TRUE(verse == "verse " + std::to_string(last) ||
              verse == "verse " + std::to_string(last + 1))
      << verse << " after acknowledging " << last;
}

TEST(Faults, RefusedRequestsLeaveTheDataAsItWas) {
  TestServer server;
  server.start();
  const std::string admin = server.admin_token();
  const std::string staff = server.token_for("worship_team");
  const std::string member_id = server.register_user("member@example.org")["user"]["id"];
  const auto users_before = server.get("/v1/admin/users", admin).body;

  const std::vector<Call> refused = {
      {"PATCH", "/v1/admin/users/" + member_id, "{\"firstName\": \"half", admin, {}},
      {"PATCH",
       "/v1/admin/users/" + member_id,
       R"({"firstName": ["x"], "role": "admin"})",
       admin,
       {}},
      {"PATCH", "/v1/admin/users/" + member_id, R"({"lastName": "ok", "role": 5})", admin, {}},
      {"PATCH", "/v1/admin/users/" + member_id, R"({"role": "worship_team"})", staff, {}},
      {"PATCH",
       "/v1/admin/users/" + member_id,
       "{\"firstName\":\"" + std::string(3 << 20, 'x') + "\"}",
       admin,
       {}},
      {"DELETE", "/v1/admin/users/" + member_id, "", staff, {}},
      {"DELETE", "/v1/admin/users/unknown-id", "", admin, {}},
      {"POST",
       "/v1/auth/register",
       R"({"email": "member@example.org", "password": "12345678", "firstName": "Dup"})",
       "",
       {}},
  };
  for (const auto& c : refused) {
    const auto r = server.call(c);
    EXPECT_GE(r.status, 400) << c.method << " " << c.body.substr(0, 80);
    EXPECT_LT(r.status, 500) << c.method << " " << c.body.substr(0, 80);
    EXPECT_FALSE(r.error().empty()) << c.method << " " << c.body.substr(0, 80);
  }
  EXPECT_EQ(server.get("/v1/admin/users", admin).body, users_before);
}

namespace {

std::string mutate(std::string s, std::mt19937& rng) {
  if (s.empty()) s = "x";
  switch (rng() % 5) {
    case 0:  // flip bytes
      for (int i = 0; i < 3; ++i) s[rng() % s.size()] = static_cast<char>(rng() % 256);
      return s;
    case 1:  // cut short
      return s.substr(0, rng() % s.size());
    case 2:  // duplicate a stretch
      return s + s.substr(rng() % s.size());
    case 3:  // deep nesting
      return std::string(20000, '[') + s;
    default: {  // random bytes
      std::string out(rng() % 300, '\0');
      for (auto& c : out) c = static_cast<char>(rng() % 256);
      return out;
    }
  }
}

}  // namespace

TEST(Faults, RandomAndMutatedRequestsDoNotCrashTheServer) {
  TestServer server;
  server.start();
  const std::string admin = server.admin_token();
  const std::string staff = server.token_for("creator");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-02-03"}}, staff);
  const std::string bulletin = created.json()["bulletin"].value("id", "none");

  const std::vector<Call> seeds = {
      {"POST", "/v1/auth/login", R"({"email":"a@example.org","password":"12345678"})", "", {}},
      {"POST",
       "/v1/auth/register",
       R"({"email":"b@example.org","password":"12345678","firstName":"B"})",
       "",
       {}},
      {"POST", "/v1/auth/refresh", R"({"refreshToken":"abc"})", "", {}},
      {"POST", "/v1/auth/reset-password", R"({"token":"abc","password":"12345678"})", "", {}},
      {"GET", "/v1/admin/users", "", admin, {}},
      {"PATCH", "/v1/admin/users/x", R"({"firstName":"A","role":"vip"})", admin, {}},
      {"POST", "/v1/uploads/init", R"({"filename":"a.pptx","size":10,"chunkSize":4})", staff, {}},
      {"POST",
       "/v1/uploads",
       "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a\"\r\n\r\nx\r\n--b--\r\n",
       staff,
       {"Content-Type: multipart/form-data; boundary=b"}},
      {"GET", "/v1/bulletins", "", staff, {}},
      {"GET", "/v1/bulletins/" + bulletin, "", staff, {}},
      {"PATCH",
       "/v1/bulletins/" + bulletin,
       R"({"verseOfWeek":"v","hiddenSections":["cover"],"customSlides":[{"id":"a"}]})",
       staff,
       {}},
      {"PUT",
       "/v1/bulletins/" + bulletin + "/announcements",
       R"({"announcements":[{"title":"t","body":"b"}]})",
       staff,
       {}},
      {"GET", "/v1/bulletins/scripture-preference?bulletinId=" + bulletin, "", staff, {}},
      {"GET", "/v1/bulletins/" + bulletin + "/version", "", staff, {}},
  };
  const std::vector<std::string> methods = {"GET",    "POST", "PUT",    "PATCH",
                                            "DELETE", "HEAD", "OPTIONS"};
  std::mt19937 rng(20261213);
  int sent = 0;
  std::vector<std::string> internal_errors;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    Call c = seeds[rng() % seeds.size()];
    switch (rng() % 4) {
      case 0:
        c.body = mutate(c.body, rng);
        break;
      case 1:
        c.path = c.path.substr(0, c.path.rfind('/') + 1) +
                 (rng() % 2 ? "%ff%00..%2F" : std::string(rng() % 2000, 'z'));
        break;
      case 2:
        c.method = methods[rng() % methods.size()];
        break;
      default:
        c.token = rng() % 2 ? "" : mutate(c.token, rng);
        c.body = mutate(c.body, rng);
    }
    const auto r = server.call(c);
    ++sent;
    ASSERT_TRUE(server.running()) << "died on " << c.method << " " << c.path;
    // A mangled token can make the request itself malformed (line breaks in a
    // header); the server may close that connection, but must keep answering.
    if (r.status == 0) {
      ASSERT_EQ(server.get("/v1/health").status, 200) << "after " << c.method << " " << c.path;
    }
    if (r.status == 500)
      internal_errors.push_back(c.method + " " + c.path + " " + c.body.substr(0, 60));
  }
  EXPECT_EQ(server.get("/v1/health").status, 200);
  EXPECT_TRUE(internal_errors.empty())
      << internal_errors.size() << " internal errors, first: " << internal_errors.front();
  std::cout << "[ info ] " << sent << " random and mutated requests\n";
}
