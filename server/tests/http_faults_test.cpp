// Faults: a killed server keeps every acknowledged write; bad input changes
// nothing; a stream of random and mutated requests does not bring it down.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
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
  const bool writing = eventually([&] { return acknowledged >= 20; });
  server.kill_hard();
  stop = true;
  writer.join();
  ASSERT_TRUE(writing) << "the writes stopped before the crash";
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

// Nesting that deep once crashed the process while a bulletin member was
// serialised; every JSON route refuses it before anything recurses.
TEST(Faults, DeeplyNestedJsonIsRefusedOnEveryJsonRoute) {
  TestServer server;
  server.start();
  const std::string admin = server.admin_token();
  const std::string staff = server.token_for("creator");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-03-03"}}, staff);
  const std::string bulletin = "/v1/bulletins/" + created.json()["bulletin"].value("id", "none");
  const std::string member_id = server.register_user("deep@example.org")["user"]["id"];

  constexpr int kLevels = 80'000;
  std::string deep;
  deep.reserve(kLevels * 6);
  for (int i = 0; i < kLevels; ++i) deep += "{\"7\":";
  deep += "\"Ann\"" + std::string(kLevels, '}');
  const std::string body = R"({"serviceDate":"2030-03-10","birthdayNames":)" + deep + "}";

  const std::vector<std::pair<std::string, std::string>> routes = {
      {"POST", "/v1/bulletins"},
      {"PATCH", bulletin},
      {"PUT", bulletin + "/announcements"},
      {"POST", "/v1/auth/register"},
      {"POST", "/v1/auth/login"},
      {"POST", "/v1/auth/refresh"},
      {"POST", "/v1/auth/forgot-password"},
      {"POST", "/v1/auth/reset-password"},
      {"PATCH", "/v1/admin/users/" + member_id},
      {"POST", "/v1/uploads/init"},
  };
  for (const auto& [method, path] : routes) {
    const auto r =
        server.call({method, path, body, path.rfind("/v1/admin", 0) == 0 ? admin : staff});
    ASSERT_TRUE(server.running()) << "died on " << method << " " << path;
    EXPECT_EQ(r.status, 400) << method << " " << path << " " << r.body;
    EXPECT_EQ(r.error(), "invalid_json") << method << " " << path;
  }
  // Ordinary nesting still works, and the refused member was not stored.
  const auto patched = server.send("PATCH", bulletin, {{"birthdayNames", {{"7", "Ann"}}}}, staff);
  EXPECT_EQ(patched.status, 200) << patched.body;
  EXPECT_EQ(server.get(bulletin, staff).json()["bulletin"]["birthdayNames"], R"({"7":"Ann"})");
}

namespace {

int connect_to(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends what it can; false once the peer refuses more (it answered and closed).
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until `enough(text)`, the end of the stream, or `within` has passed.
std::string read_until(int fd, std::chrono::milliseconds within,
                       const std::function<bool(const std::string&)>& enough) {
  std::string text;
  const auto deadline = Clock::now() + within;
  while (!enough(text) && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// Idle TCP connections to the server, closed when this goes.
struct IdleConnections {
  std::vector<int> fds;
  IdleConnections(int port, int n) {
    for (int i = 0; i < n; ++i) {
      if (const int fd = connect_to(port); fd >= 0) fds.push_back(fd);
    }
  }
  ~IdleConnections() {
    for (int fd : fds) close(fd);
  }
};

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Polls /v1/health until it answers 200 or `within` has passed.
bool healthy_within(const TestServer& server, std::chrono::seconds within) {
  const auto deadline = Clock::now() + within;
  while (Clock::now() < deadline) {
    if (server.call({"GET", "/v1/health", "", "", {}, 2}).status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

// Past the descriptor limit accept() fails (EMFILE); once the connections are
// gone the service must take new ones again, whether the cap is sized from the
// limit or set above it by mistake.
TEST(Faults, AcceptingResumesAfterDescriptorsRunOut) {
  for (const bool cap_above_limit : {true, false}) {
    SCOPED_TRACE(cap_above_limit ? "cap above the limit" : "cap from the limit");
    TestServer server(cap_above_limit ? std::vector<std::string>{"--max-connections", "1000"}
                                      : std::vector<std::string>{});
    server.limit_descriptors(192);
    server.start();
    {
      IdleConnections held(server.port(), 300);
      EXPECT_GT(held.fds.size(), 200u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ASSERT_TRUE(server.running());
    }
    EXPECT_TRUE(healthy_within(server, std::chrono::seconds(10)));
    EXPECT_TRUE(server.running());
  }
}

// Pooled sessions outlive a database restart: the first statement on a broken
// one reconnects and runs again, and health reports the outage meanwhile.
TEST(Faults, PostgresqlRestartIsRecoveredWithinSeconds) {
  if (std::getenv("PELORIN_TEST_PG_HOST") == nullptr) GTEST_SKIP() << "runs on PostgreSQL only";
  TestServer server;
  server.start();
  const std::string token = server.token_for("creator");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-04-07"}}, token);
  const std::string path = "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>();

  // A stream of reads and writes that runs through the restart.
  std::atomic<bool> stop{false};
  std::atomic<int> served{0};
  std::thread stream([&] {
    for (int i = 0; !stop; ++i) {
      const auto r = i % 2
                         ? server.get(path, token)
                         : server.send("PATCH", path, {{"verseOfWeek", std::to_string(i)}}, token);
      if (r.status == 200) ++served;
    }
  });
  if (!eventually([&] { return served >= 10; })) {
    stop = true;
    stream.join();
    FAIL() << "requests were not served before the database stopped";
  }

  ASSERT_TRUE(postgresql_cluster("stop"));
  const auto down = server.get("/v1/health");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.error(), "database_unavailable");
  ASSERT_TRUE(postgresql_cluster("start"));
  const auto back = Clock::now();
  EXPECT_TRUE(healthy_within(server, std::chrono::seconds(5)));
  const int before = served;
  while (served < before + 20 && Clock::now() - back < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  stream.join();
  EXPECT_GE(served, before + 20) << "requests did not succeed again after the restart";

  // Every pooled session has been through the restart: none fails now.
  for (int i = 0; i < 40; ++i) {
    const auto r = i % 2 ? server.get(path, token)
                         : server.send("PATCH", path, {{"verseOfWeek", "after"}}, token);
    EXPECT_EQ(r.status, 200) << r.body;
  }
  EXPECT_TRUE(server.running());
}

// Writers waiting for a held SQLite write lock occupy the request workers;
// the health check answers beside them, and what the queue cannot take is
// refused at once with 503 service_busy instead of waiting without end.
TEST(Faults, HeldWriteLockDelaysNeitherHealthNorRefusals) {
  if (std::getenv("PELORIN_TEST_PG_HOST") != nullptr) GTEST_SKIP() << "runs on SQLite only";
  TestServer server({"--workers", "2", "--queue", "2"});
  server.start();
  const std::string token = server.token_for("creator");
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-05-05"}}, token);
  const std::string path = "/v1/bulletins/" + created.json()["bulletin"]["id"].get<std::string>();
  server.get(path, token);  // the token is checked and remembered before the lock

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((server.data_dir() / "pelorin.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  std::vector<std::thread> writers;
  std::vector<long> statuses(8);
  std::vector<std::string> errors(8);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    writers.emplace_back([&, i] {
      const auto r = server.send("PATCH", path, {{"verseOfWeek", std::to_string(i)}}, token);
      statuses[i] = r.status;
      errors[i] = r.error();
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double slowest_ms = 0;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    const auto r = server.call({"GET", "/v1/health", "", "", {}, 2});
    slowest_ms =
        std::max(slowest_ms, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    EXPECT_EQ(r.status, 200) << "health while the write lock is held";
  }
  std::cout << "[ info ] slowest health answer under a held write lock: " << slowest_ms << " ms\n";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  for (auto& t : writers) t.join();

  int done = 0, busy = 0;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    if (statuses[i] == 200) ++done;
    if (statuses[i] == 503 && errors[i] == "service_busy") ++busy;
  }
  // At most two running and two queued get through once the lock is gone (fewer
  // when a thread was still finishing the read before them); the rest were
  // refused while they could not even wait. The pool's exact capacity is a
  // unit case of its own.
  EXPECT_GE(done, 2);
  EXPECT_LE(done, 4);
  EXPECT_EQ(done + busy, 8);
}

// A body the route would refuse anyway is refused on the headers: the
// answer comes before a byte of it is sent, and the service sets nothing
// aside for it.
TEST(Faults, LargeBodiesAreRefusedBeforeTheyAreRead) {
  TestServer server;
  server.start();
  const std::string token = server.token_for("creator");
  const long before = resident_kib(server.pid());
  struct Case {
    std::string target;
    std::string credentials;
    std::string status;
  } cases[] = {
      {"POST /v1/auth/login", "", "413"},  // anonymous, over its 1 MiB limit
      {"POST /v1/uploads", "", "401"},     // large limit, but no credentials
      {"POST /v1/nowhere", "Authorization: Bearer " + token + "\r\n", "404"},
      {"PATCH /v1/bulletins/x", "Authorization: Bearer " + token + "\r\n", "413"},
  };
  const std::string chunk(1 << 20, 'x');
  for (const auto& c : cases) {
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    const timeval send_limit{2, 0};  // a server that stopped reading fails the send
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    send_all(fd, c.target + " HTTP/1.1\r\nHost: t\r\n" + c.credentials +
                     "Content-Type: application/json\r\nContent-Length: " +
                     std::to_string(64 << 20) + "\r\n\r\n");
    const std::string answer = read_until(fd, std::chrono::seconds(5), [](const std::string& t) {
      return t.find("\r\n\r\n") != std::string::npos;
    });
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.target << ": " << answer;
    // Sending the body anyway ends at the closed connection, not in memory.
    int sent_mib = 0;
    while (sent_mib < 64 && send_all(fd, chunk)) ++sent_mib;
    close(fd);
  }
  ASSERT_TRUE(server.running());
  const long growth_kib = resident_kib(server.pid()) - before;
  std::cout << "[ info ] resident memory after four refused 64 MiB bodies: +" << growth_kib / 1024
            << " MiB\n";
  EXPECT_LT(growth_kib, 32 * 1024) << "stated bound: 32 MiB";
  EXPECT_EQ(server.get("/v1/health").status, 200);
}

// Text read from a request (or a file it names) is parsed without recursing per
// character: a long pasted link once overflowed the stack and killed the service.
TEST(Faults, LongInputsToTheParsersAreAnsweredWithoutACrash) {
  TestServer server;
  server.start();
  const std::string creator = server.token_for("creator");
  for (const std::string& link : {"https://drive.example/" + std::string(600 << 10, 'a'),
                                  "https://drive.example/file?" + std::string(600 << 10, '&')}) {
    const auto r = server.send("PUT", "/v1/bulletins/drive-sync/rotation-file",
                               {{"fileIdOrUrl", link}}, creator);
    EXPECT_LT(r.status, 500) << r.body.substr(0, 200);
    ASSERT_TRUE(server.running());
  }
  EXPECT_EQ(server.get("/v1/health").status, 200);
}

// E-mails as typed become rate-limit keys; refused sign-ins with huge ones
// must not pile up in memory until the next purge.
TEST(Faults, RefusedSignInsWithHugeEmailsLeaveMemoryFlat) {
  TestServer server({"--rate-limit-address", "10", "--rate-limit-email", "5"});
  server.start();
  // Just under the route's 1 MiB limit, and a different one every time.
  std::string body = Json{
      {"email", std::string((1 << 20) - 100, 'a') + "@example.org"},
      {"password",
       "12345678"}}.dump();
  int n = 0;
  const auto sign_in = [&] {
    const std::string count = std::to_string(n++);
    body.replace(10, count.size(), count);
    return server.call({"POST", "/v1/auth/login", body, "", {}});
  };
  for (int i = 0; i < 30; ++i) sign_in();
  const long settled = resident_kib(server.pid());
  int refused = 0;
  for (int i = 0; i < 120; ++i) refused += sign_in().status == 429;
  const long growth_kib = resident_kib(server.pid()) - settled;
  std::cout << "[ info ] resident memory over 120 more refused sign-ins: " << growth_kib / 1024
            << " MiB\n";
  EXPECT_EQ(refused, 120);
  EXPECT_LT(growth_kib, 32 * 1024);
  EXPECT_TRUE(server.running());
}

// Behind a trusted proxy each client is limited on its own address; from
// anyone else X-Forwarded-For is ignored.
TEST(Faults, SignInLimitsFollowForwardedAddressesOnlyFromTrustedProxies) {
  for (const bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "trusted proxy" : "no trusted proxy");
    std::vector<std::string> args = {"--rate-limit-address", "3", "--rate-limit-email", "100"};
    if (trusted) args.insert(args.end(), {"--trusted-proxy", "127.0.0.1"});
    TestServer server(args);
    server.start();
    const auto sign_in = [&](const std::string& forwarded) {
      return server.call({"POST",
                          "/v1/auth/login",
                          R"({"email":"a@example.org","password":"12345678"})",
                          "",
                          {"X-Forwarded-For: " + forwarded}});
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sign_in("203.0.113.1").error(), "invalid_credentials");
    EXPECT_EQ(sign_in("203.0.113.1").error(), "rate_limit_exceeded");
    // Another client (a spoofed hop on the left is not believed either).
    EXPECT_EQ(sign_in("198.51.100.7, 203.0.113.2").error(),
              trusted ? "invalid_credentials" : "rate_limit_exceeded");
  }
}

// HEAD answers with headers only; a body would be read as the start of the
// next answer on the same connection.
TEST(Faults, HeadOnABlobLeavesTheConnectionInStep) {
  TestServer server;
  server.start();
  const std::string token = server.token_for("creator");
  const std::string content(5000, 'b');
  const auto up = server.call(
      {"POST",
       "/v1/uploads",
       "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\n" +
           content + "\r\n--b--\r\n",
       token,
       {"Content-Type: multipart/form-data; boundary=b"}});
  ASSERT_EQ(up.status, 200) << up.body;
  const std::string blob = up.json().value("blobId", "");
  ASSERT_FALSE(blob.empty()) << up.body;

  const int fd = connect_to(server.port());
  ASSERT_GE(fd, 0);
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  send_all(fd, "HEAD /v1/blobs/" + blob + "/content HTTP/1.1\r\nHost: t\r\n" + auth +
                   "\r\nGET /v1/health HTTP/1.1\r\nHost: t\r\n\r\n");
  const std::string text = read_until(fd, std::chrono::seconds(5), [](const std::string& t) {
    return t.find("{\"ok\":true}") != std::string::npos;
  });
  close(fd);
  const auto end_of_head = text.find("\r\n\r\n");
  ASSERT_NE(end_of_head, std::string::npos) << text;
  const std::string head = text.substr(0, end_of_head);
  EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 200") << head;
  EXPECT_NE(head.find("ontent-Length: 5000"), std::string::npos) << head;
  EXPECT_EQ(text.substr(end_of_head + 4, 12), "HTTP/1.1 200")
      << "the next answer must follow the headers at once";
}

// One user cannot hold streams without bound, and a user's streams end
// when their role changes.
TEST(Faults, EventStreamsAreCappedPerUserAndEndWithTheirRole) {
  TestServer server;
  server.start();
  const std::string admin = server.admin_token();
  const Json staff = server.register_user("streams@example.org");
  const std::string user_id = staff["user"]["id"];
  const std::string token = staff["token"];
  ASSERT_EQ(server.send("PATCH", "/v1/admin/users/" + user_id, {{"role", "creator"}}, admin).status,
            200);
  const auto created = server.send("POST", "/v1/bulletins", {{"serviceDate", "2030-06-02"}}, token);
  const std::string id = created.json()["bulletin"]["id"];

  // The last chunk of a chunked answer.
  const auto ended = [](const std::string& t) {
    return t.rfind("0\r\n\r\n", 0) == 0 || t.find("\r\n0\r\n\r\n") != std::string::npos;
  };
  std::vector<int> streams;
  for (int i = 0; i < 20; ++i) {
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /v1/bulletins/" + id + "/events?access_token=" + token +
                     " HTTP/1.1\r\nHost: t\r\n\r\n");
    read_until(fd, std::chrono::seconds(5),
               [](const std::string& t) { return t.find("retry:") != std::string::npos; });
    streams.push_back(fd);
  }
  int ended_early = 0;
  for (int fd : streams)
    ended_early += ended(read_until(fd, std::chrono::milliseconds(200), ended));
  EXPECT_EQ(ended_early, 4) << "16 streams a user; the oldest make room";

  ASSERT_EQ(server.send("PATCH", "/v1/admin/users/" + user_id, {{"role", "member"}}, admin).status,
            200);
  int ended_now = 0;
  for (std::size_t i = 4; i < streams.size(); ++i)
    ended_now += ended(read_until(streams[i], std::chrono::seconds(3), ended));
  for (int fd : streams) close(fd);
  EXPECT_EQ(ended_now, 16) << "a demoted user's streams end";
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
    case 3:  // deep nesting, malformed or inside a well-formed member
      return rng() % 2
                 ? std::string(20000, '[') + s
                 : "{\"birthdayNames\":" + std::string(20000, '[') + std::string(20000, ']') + "}";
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
