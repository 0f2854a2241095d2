#pragma once
// Starts the real pelorin-server on a free loopback port with a temporary data
// folder (and, when PELORIN_TEST_PG_HOST is set, a fresh PostgreSQL database),
// and speaks HTTP to it through libcurl.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::test {

using Json = nlohmann::json;

struct HttpResult {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  Json json() const;
  std::string error() const;  // the `error` member, or ""
  std::string header(const std::string& lower_name) const;
};

struct Call {
  std::string method = "GET";
  std::string path;
  std::string body;
  std::string token;                   // sent as Bearer when non-empty
  std::vector<std::string> headers{};  // "Name: value"
  long timeout_s = 60;
};

class TestServer {
 public:
  explicit TestServer(std::vector<std::string> extra_args = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Starts the process and waits until /v1/health answers; throws on failure.
  void start();
  // Open-file limit (soft and hard) of the process started next; 0 leaves it.
  void limit_descriptors(unsigned long n) { descriptor_limit_ = n; }
  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  // SIGTERM and wait.
  void stop();
  // SIGKILL and wait: a crash.
  void kill_hard();
  bool running();

  HttpResult call(const Call& c) const;
  HttpResult get(const std::string& path, const std::string& token = "") const;
  HttpResult send(const std::string& method, const std::string& path, const Json& body,
                  const std::string& token = "") const;

  // Registers an account (the first becomes admin) and returns its session answer.
  Json register_user(const std::string& email, const std::string& password = "correct horse");
  // An access token of a new account with `role`, set by the first admin.
  std::string token_for(const std::string& role);
  std::string admin_token();

  // Runs the binary with `args` (operator commands) on this server's storage.
  int run_command(const std::vector<std::string>& args, const std::string& stdin_text,
                  std::string* out) const;

  const std::string& base_url() const { return base_url_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path mail_dir() const { return data_dir_ / "outbox"; }
  const std::string& database_url() const { return database_url_; }

 private:
  std::vector<std::string> storage_args() const;

  std::vector<std::string> extra_args_;
  std::filesystem::path data_dir_;
  std::string database_url_;
  std::string pg_database_;
  std::string base_url_;
  int port_ = 0;
  pid_t pid_ = -1;
  unsigned long descriptor_limit_ = 0;
  std::optional<std::string> admin_token_;
  int users_ = 0;
};

// One bulletin event stream read as raw HTTP: sends the request and collects
// whatever arrives, so a test can see each event and count repeats.
class EventStream {
 public:
  EventStream(const std::string& base_url, const std::string& path,
              const std::string& extra_headers = "");
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Reads until `text` has arrived (true), the peer closed or `wait` passed.
  bool wait_for(const std::string& text, std::chrono::milliseconds wait = std::chrono::seconds(5));
  // Reads until `text` has arrived `at_least` times, the peer closed or `wait`
  // passed; answers how often it arrived (a repeat shows as more).
  int count(const std::string& text, int at_least,
            std::chrono::milliseconds wait = std::chrono::seconds(5));

  std::string received;
  bool closed = false;

 private:
  int occurrences(const std::string& text) const;
  int fd_ = -1;
};

// Stops or starts the throwaway PostgreSQL cluster of scripts/pg-test-run
// (a database restart as an operator would do it); false when it failed.
bool postgresql_cluster(const std::string& action);

std::filesystem::path make_temp_dir(const std::string& prefix);
// Polls `done` until it holds (true) or `limit` passed (false): a wait that a broken server
// cannot stretch to the test runner's own time limit.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));
int free_port();
// Whether something listens on the loopback `port` (a helper daemon started).
bool accepts_connections(int port);
// The whole file, or "" when it cannot be read (a helper daemon's log).
std::string read_text(const std::filesystem::path& p);

}  // namespace pelorin::test
