#pragma once
// A fake S3-compatible object store for tests: s3rver from the workspace's
// npm modules, started by the test on a loopback port with a throwaway
// folder and one bucket.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelorin::test {

class S3Daemon {
 public:
  // The fake's script, or "" when the npm modules are not installed.
  static std::filesystem::path script();

  explicit S3Daemon(std::string bucket);
  ~S3Daemon();
  S3Daemon(const S3Daemon&) = delete;
  S3Daemon& operator=(const S3Daemon&) = delete;

  // Starts the fake and waits until it accepts connections; throws with its
  // log on failure.
  void start();

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& bucket() const { return bucket_; }
  // Keys of every object in the bucket whose key starts with `prefix`.
  std::vector<std::string> keys(const std::string& prefix) const;
  // Multipart uploads begun and neither completed nor aborted.
  int open_multipart_uploads() const;

 private:
  std::string bucket_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The blob store the HTTP tests run against, named by PELORIN_TEST_BLOB_STORE:
// unset for the engine's default (the folder on SQLite, the database on
// PostgreSQL), or "s3" for the fake above, started once per test process with
// its credentials in the environment the service reads them from.
bool testing_s3();
S3Daemon& test_s3();
// The arguments choosing that store for a server on `database_url`: instances
// on one database share one prefix, as a deployment's instances do.
std::vector<std::string> blob_store_args(const std::string& database_url);
// The secret key the service was given, so a test can look for it in logs.
std::string test_s3_secret();

}  // namespace pelorin::test
