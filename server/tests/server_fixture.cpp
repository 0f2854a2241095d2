#include "tests/server_fixture.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/s3_daemon.h"

namespace pelorin::test {
namespace fs = std::filesystem;

namespace {

size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

size_t collect_header(char* data, size_t size, size_t n, void* user) {
  std::string line(data, size * n);
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * n;
}

std::string random_suffix() {
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 10; ++i) s += static_cast<char>('a' + rd() % 26);
  return s;
}

void pg_admin(const std::string& sql) {
  const char* host = std::getenv("PELORIN_TEST_PG_HOST");
  const char* port = std::getenv("PELORIN_TEST_PG_PORT");
  const std::string conninfo = std::string("host=") + host + " port=" + (port ? port : "5432") +
                               " user=postgres dbname=postgres";
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("PostgreSQL for tests unreachable: " + msg);
  }
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  const std::string msg = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("PostgreSQL: " + msg);
}

}  // namespace

Json HttpResult::json() const {
  return Json::parse(body, nullptr, false);
}

std::string HttpResult::error() const {
  const Json j = json();
  return j.is_object() && j.contains("error") && j["error"].is_string()
             ? j["error"].get<std::string>()
             : "";
}

std::string HttpResult::header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  return it == headers.end() ? "" : it->second;
}

EventStream::EventStream(const std::string& base_url, const std::string& path,
                         const std::string& extra_headers) {
  const int port = std::stoi(base_url.substr(base_url.rfind(':') + 1));
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    throw std::runtime_error("cannot connect");
  }
  const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers +
                          "Accept: text/event-stream\r\n\r\n";
  if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
    close(fd_);
    throw std::runtime_error("cannot send");
  }
}

EventStream::~EventStream() {
  close(fd_);
}

int EventStream::occurrences(const std::string& text) const {
  int n = 0;
  for (auto at = received.find(text); at != std::string::npos; at = received.find(text, at + 1))
    ++n;
  return n;
}

int EventStream::count(const std::string& text, int at_least, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (occurrences(text) < at_least && !closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0)
      closed = true;
    else
      received.append(buf, static_cast<size_t>(n));
  }
  return occurrences(text);
}

bool EventStream::wait_for(const std::string& text, std::chrono::milliseconds wait) {
  return count(text, 1, wait) >= 1;
}

bool postgresql_cluster(const std::string& action) {
  const char* host = std::getenv("PELORIN_TEST_PG_HOST");
  const char* port = std::getenv("PELORIN_TEST_PG_PORT");
  if (host == nullptr || *host == '\0') return false;
  // scripts/pg-test-run keeps the cluster's data in "data" beside its socket
  // and starts it as postgres when the tests run as root; a start takes the
  // same options again.
  const std::string dir = host;
  const std::string pg_ctl = "\"$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/pg_ctl\"";
  const std::string owner = geteuid() == 0 ? "runuser -u postgres -- " : "";
  std::string cmd = owner + pg_ctl + " -D '" + dir + "/data' -w -m fast " + action;
  if (action == "start") {
    cmd += " -l '" + dir + "/server.log' -o \"-c listen_addresses='' -c unix_socket_directories='" +
           dir + "' -p " + (port ? port : "5432") + " -c fsync=off -c max_connections=300\"";
  }
  cmd += " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

fs::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TestServer::TestServer(std::vector<std::string> extra_args) : extra_args_(std::move(extra_args)) {
  data_dir_ = make_temp_dir("pelorin-test-");
  if (const char* host = std::getenv("PELORIN_TEST_PG_HOST"); host != nullptr && *host != '\0') {
    const char* port = std::getenv("PELORIN_TEST_PG_PORT");
    pg_database_ = "pelorin_t_" + random_suffix();
    pg_admin("CREATE DATABASE " + pg_database_);
    database_url_ = "postgresql://postgres@/" + pg_database_ + "?host=" + host +
                    "&port=" + (port ? port : "5432");
  } else {
    database_url_ = "sqlite:" + (data_dir_ / "pelorin.db").string();
  }
}

TestServer::~TestServer() {
  if (pid_ > 0) stop();
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
  if (!pg_database_.empty()) {
    try {
      pg_admin("DROP DATABASE IF EXISTS " + pg_database_ + " WITH (FORCE)");
    } catch (const std::exception&) {
      // A leftover test database is harmless; the cluster is thrown away.
    }
  }
}

std::vector<std::string> TestServer::storage_args() const {
  return {"--data", data_dir_.string(), "--database", database_url_};
}

void TestServer::start() {
  port_ = free_port();
  base_url_ = "http://127.0.0.1:" + std::to_string(port_);
  std::vector<std::string> args = {PELORIN_SERVER_BINARY,
                                   "serve",
                                   "--listen",
                                   "127.0.0.1:" + std::to_string(port_),
                                   "--mail-dir",
                                   mail_dir().string(),
                                   "--threads",
                                   "4",
                                   "--rate-limit-address",
                                   "0",
                                   "--rate-limit-email",
                                   "0"};
  for (const auto& a : storage_args()) args.push_back(a);
  // A second instance joins another's database with --database: it then
  // shares that instance's stored files too.
  std::string database = database_url_;
  for (std::size_t i = 0; i + 1 < extra_args_.size(); ++i)
    if (extra_args_[i] == "--database") database = extra_args_[i + 1];
  for (const auto& a : blob_store_args(database)) args.push_back(a);
  for (const auto& a : extra_args_) args.push_back(a);
  const fs::path log = data_dir_ / "server.log";
  pid_ = fork();
  if (pid_ == 0) {
    if (descriptor_limit_ > 0) {
      const rlimit lim{descriptor_limit_, descriptor_limit_};
      setrlimit(RLIMIT_NOFILE, &lim);
    }
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 2);
    dup2(fd, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 300; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!running()) throw std::runtime_error("pelorin-server exited at start; see " + log.string());
    if (get("/v1/health").status == 200) return;
  }
  throw std::runtime_error("pelorin-server did not become healthy");
}

bool TestServer::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void TestServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

void TestServer::kill_hard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

HttpResult TestServer::call(const Call& c) const {
  HttpResult r;
  CURL* curl = curl_easy_init();
  const std::string url = base_url_ + c.path;
  curl_slist* headers = nullptr;
  bool has_type = false;
  for (const auto& h : c.headers) {
    headers = curl_slist_append(headers, h.c_str());
    has_type = has_type || h.rfind("Content-Type:", 0) == 0;
  }
  if (!c.token.empty())
    headers = curl_slist_append(headers, ("Authorization: Bearer " + c.token).c_str());
  if (!c.body.empty() && !has_type)
    headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, c.method.c_str());
  if (c.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!c.body.empty() || c.method == "POST" || c.method == "PUT" || c.method == "PATCH") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, c.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(c.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, c.timeout_s);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(curl) == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return r;
}

HttpResult TestServer::get(const std::string& path, const std::string& token) const {
  return call({"GET", path, "", token, {}});
}

HttpResult TestServer::send(const std::string& method, const std::string& path, const Json& body,
                            const std::string& token) const {
  return call({method, path, body.is_null() ? "" : body.dump(), token, {}});
}

Json TestServer::register_user(const std::string& email, const std::string& password) {
  const auto r = send("POST", "/v1/auth/register",
                      {{"email", email}, {"password", password}, {"firstName", "Test"}});
  if (r.status != 200) throw std::runtime_error("register failed: " + r.body);
  Json j = r.json();
  if (!admin_token_ && j["user"]["role"] == "admin") admin_token_ = j["token"].get<std::string>();
  return j;
}

std::string TestServer::admin_token() {
  if (!admin_token_) register_user("admin" + std::to_string(users_++) + "@example.org");
  if (!admin_token_)
    throw std::runtime_error("the first account of this server is not an administrator");
  return *admin_token_;
}

std::string TestServer::token_for(const std::string& role) {
  const std::string admin = admin_token();
  if (role == "admin") return admin;
  const Json s = register_user(role + std::to_string(users_++) + "@example.org");
  if (role != "member") {
    const auto r = send("PATCH", "/v1/admin/users/" + s["user"]["id"].get<std::string>(),
                        {{"role", role}}, admin);
    if (r.status != 200) throw std::runtime_error("role change failed: " + r.body);
  }
  return s["token"].get<std::string>();
}

int TestServer::run_command(const std::vector<std::string>& args, const std::string& stdin_text,
                            std::string* out) const {
  std::string cmd = PELORIN_SERVER_BINARY;
  for (const auto& a : args) cmd += " '" + a + "'";
  for (const auto& a : storage_args()) cmd += " '" + a + "'";
  // A migration's files go where the servers on its target read them.
  std::string database = database_url_;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--to") database = args[i + 1];
  for (const auto& a : blob_store_args(database)) cmd += " '" + a + "'";
  const fs::path in = data_dir_ / "stdin.txt";
  {
    FILE* f = fopen(in.c_str(), "w");
    fputs(stdin_text.c_str(), f);
    fclose(f);
  }
  cmd += " < '" + in.string() + "' 2>>'" + (data_dir_ / "commands.log").string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[512];
  while (fgets(buf, sizeof buf, p) != nullptr) text += buf;
  const int rc = pclose(p);
  if (out != nullptr) *out = text;
  return WEXITSTATUS(rc);
}

}  // namespace pelorin::test
