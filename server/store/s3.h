#pragma once
// Objects in S3-compatible storage: where a bucket and its prefix are reached,
// and the few requests the blob store makes, each signed with libcurl's
// built-in AWS Signature Version 4.
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::server::store {

struct S3Config {
  std::string bucket;
  std::string prefix;    // "" or ending in "/"
  std::string endpoint;  // "": the provider's regional host, bucket in the host name
  std::string region = "us-east-1";
  std::string access_key_id;
  std::string secret_access_key;  // never logged
};

// A refusal or a transport failure; the message names the request and the
// store's error code, never a credential.
struct S3Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Bucket and prefix of "s3://bucket/some/prefix" (prefix "some/prefix/");
// throws std::invalid_argument on anything else.
S3Config parse_s3_url(const std::string& url);

// Percent-encoding of the request signature: RFC 3986 unreserved characters
// kept, and '/' too when `keep_slash` (object keys).
std::string s3_encode(std::string_view s, bool keep_slash);

// Files up to this size go up in one request; larger ones in parts.
constexpr long long kS3SinglePutMax = 16LL << 20;
// The store accepts at most this many parts, each but the last at least kS3PartMin.
constexpr long long kS3PartMin = 8LL << 20;
constexpr long long kS3MaxParts = 10000;
// Size of every part but the last of a multipart upload of `size` bytes: the
// smallest whole number of MiB, at least kS3PartMin, that needs no more than
// kS3MaxParts parts.
long long s3_part_size(long long size);

class S3Client {
 public:
  explicit S3Client(S3Config config);
  ~S3Client();
  S3Client(const S3Client&) = delete;
  S3Client& operator=(const S3Client&) = delete;

  const S3Config& config() const { return config_; }
  // Request URL of `key` (already encoded query appended as given): path
  // style on a custom endpoint, the bucket in the host name otherwise.
  std::string url(const std::string& key, const std::string& query = "") const;

  // Throws S3Error unless the bucket answers.
  void check_bucket();
  bool exists(const std::string& key);
  void put(const std::string& key, std::string_view data);
  // Puts bytes [offset, offset + length) of `file`; `sha256` is their hash.
  void put_file(const std::string& key, const std::filesystem::path& file, long long offset,
                long long length, const std::string& sha256);
  // Streams the object to `sink`; false when there is none.
  bool get(const std::string& key, const std::function<void(std::string_view)>& sink);
  void remove(const std::string& key);

  struct Listed {
    std::vector<std::pair<std::string, long long>> objects;  // key, size
    std::vector<std::string> prefixes;                       // with a delimiter
  };
  // Every object under `prefix` (following continuation), or with a
  // delimiter the common prefixes one level down.
  Listed list(const std::string& prefix, const std::string& delimiter = "");

  // Uploads `length` bytes of `file` to `key` in parts and completes: the
  // object appears whole or not at all; a failure aborts the upload.
  void put_multipart(const std::string& key, const std::filesystem::path& file, long long length);

 private:
  struct Body;
  struct Answer {
    long status = 0;
    std::string body;
    std::string etag;
  };
  Answer perform(const std::string& method, const std::string& key, const std::string& query,
                 const Body& body, const std::function<void(std::string_view)>* sink = nullptr);
  Answer expect_ok(const std::string& method, const std::string& key, const std::string& query,
                   const Body& body);
  void* take_handle();
  void give_back(void* handle);

  S3Config config_;
  std::string sigv4_;  // "aws:amz:REGION:s3"
  std::mutex handles_mutex_;
  std::vector<void*> handles_;  // idle curl handles: their connections are reused
};

}  // namespace pelorin::server::store
