#include "tests/s3_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/server_fixture.h"

namespace pelorin::test {
namespace fs = std::filesystem;

fs::path S3Daemon::script() {
  const fs::path p = fs::path(PELORIN_SOURCE_DIR) / "node_modules/s3rver/bin/s3rver.js";
  return fs::exists(p) ? p : fs::path();
}

S3Daemon::S3Daemon(std::string bucket) : bucket_(std::move(bucket)) {}

S3Daemon::~S3Daemon() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void S3Daemon::start() {
  const fs::path js = script();
  if (js.empty())
    throw std::runtime_error("s3rver is not installed: run npm ci in the source folder");
  dir_ = make_temp_dir("pelorin-s3-");
  fs::create_directories(dir_ / "objects");
  port_ = free_port();
  const fs::path log = dir_ / "s3rver.log";
  // The fake makes its list continuation tokens with a cipher that Node's
  // OpenSSL 3 offers only from its legacy provider.
  const std::vector<std::string> argv = {"node",
                                         "--openssl-legacy-provider",
                                         js.string(),
                                         "--directory",
                                         (dir_ / "objects").string(),
                                         "--address",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(port_),
                                         "--silent",
                                         "--configure-bucket",
                                         bucket_};
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that crashed
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  for (int i = 0; i < 300; ++i) {
    if (accepts_connections(port_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("s3rver exited at start: " + read_text(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("s3rver did not start: " + read_text(log));
}

std::vector<std::string> S3Daemon::keys(const std::string& prefix) const {
  // s3rver keeps each object as a file named `<key>._S3rver_object`.
  const fs::path root = dir_ / "objects" / bucket_;
  const std::string suffix = "._S3rver_object";
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    std::string key = fs::relative(e.path(), root, ec).string();
    if (key.size() <= suffix.size() ||
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    key.resize(key.size() - suffix.size());
    if (key.rfind(prefix, 0) == 0) out.push_back(key);
  }
  return out;
}

int S3Daemon::open_multipart_uploads() const {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir_ / "objects" / bucket_ / "._S3rver_uploads", ec))
    n += e.is_directory(ec) ? 1 : 0;
  return n;
}

bool testing_s3() {
  const char* kind = std::getenv("PELORIN_TEST_BLOB_STORE");
  return kind != nullptr && std::string(kind) == "s3";
}

std::string test_s3_secret() {
  return "test-secret-5b1f0c";
}

S3Daemon& test_s3() {
  static const std::unique_ptr<S3Daemon> daemon = [] {
    auto d = std::make_unique<S3Daemon>("pelorin-test");
    d->start();
    // The fake knows one access key id; it does not check signatures.
    setenv("PELORIN_S3_ACCESS_KEY_ID", "S3RVER", 1);
    setenv("PELORIN_S3_SECRET_ACCESS_KEY", test_s3_secret().c_str(), 1);
    return d;
  }();
  return *daemon;
}

std::vector<std::string> blob_store_args(const std::string& database_url) {
  if (!testing_s3()) return {};
  S3Daemon& s3 = test_s3();
  std::ostringstream prefix;
  prefix << std::hex << std::hash<std::string>{}(database_url);
  return {"--blob-store", "s3://" + s3.bucket() + "/run/" + prefix.str(), "--s3-endpoint",
          s3.endpoint()};
}

}  // namespace pelorin::test
