// The S3-compatible blob store without the store itself: where a bucket and
// its objects are reached, how keys and query values are written, how large
// files are cut into parts, the settings that choose the store, and the
// signature of each request as the object store checks it.
#include "store/s3.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/settings.h"
#include "core/crypto.h"
#include "store/blob_store.h"

using namespace pelorin::server;
using namespace pelorin::server::store;

TEST(S3Store, BucketAndPrefixComeFromTheStoreUrl) {
  const struct {
    const char* url;
    const char* bucket;
    const char* prefix;
  } good[] = {
      {"s3://church-files", "church-files", ""},
      {"s3://church-files/", "church-files", ""},
      {"s3://church.files/pelorin", "church.files", "pelorin/"},
      {"s3://abc/a/b/", "abc", "a/b/"},
  };
  for (const auto& c : good) {
    const S3Config s = parse_s3_url(c.url);
    EXPECT_EQ(s.bucket, c.bucket) << c.url;
    EXPECT_EQ(s.prefix, c.prefix) << c.url;
  }
  for (const char* bad : {"s3:/x/y", "https://bucket/x", "s3://", "s3://ab", "s3://Upper/x",
                          "s3://under_score", "s3://b-ok//double", "s3://b-ok/a//b"}) {
    EXPECT_THROW(parse_s3_url(bad), std::invalid_argument) << bad;
  }
}

TEST(S3Store, KeysAndQueryValuesAreEncodedAsTheSignatureExpects) {
  EXPECT_EQ(s3_encode("run/ab12/blobs/x", true), "run/ab12/blobs/x");
  EXPECT_EQ(s3_encode("run/ab12/", false), "run%2Fab12%2F");
  EXPECT_EQ(s3_encode("a b+c=d&e~f_g.h-i", false), "a%20b%2Bc%3Dd%26e~f_g.h-i");
  EXPECT_EQ(s3_encode("詩", true), "%E8%A9%A9");

  S3Config custom = parse_s3_url("s3://files/church one");
  custom.endpoint = "http://127.0.0.1:9000/";
  EXPECT_EQ(S3Client(custom).url("church one/blobs/x", "uploads="),
            "http://127.0.0.1:9000/files/church%20one/blobs/x?uploads=");
  S3Config hosted = parse_s3_url("s3://files");
  hosted.region = "eu-central-1";
  EXPECT_EQ(S3Client(hosted).url("blobs/x"), "https://files.s3.eu-central-1.amazonaws.com/blobs/x");

  const std::string sha(64, 'a');
  EXPECT_EQ(S3BlobStore::blob_key("church/", sha), "church/blobs/" + sha);
  EXPECT_EQ(S3BlobStore::chunk_key("", "u-1", 12), "uploads/u-1/12");
  for (const std::string& bad :
       {std::string("../../etc/passwd"), std::string(64, 'A'), std::string(63, 'a')})
    EXPECT_THROW(S3BlobStore::blob_key("", bad), std::invalid_argument) << bad;
}

TEST(S3Store, LargeFilesAreCutIntoFewEnoughPartsOfAnAcceptedSize) {
  constexpr long long mib = 1LL << 20;
  const std::map<long long, long long> expected = {
      {kS3SinglePutMax + 1, 8 * mib},        // just past one request
      {50'000'000, 8 * mib},                 // the usual large deck
      {80 * 1000 * mib, 8 * mib},            // 10,000 parts of 8 MiB
      {80 * 1000 * mib + 1, 9 * mib},        // one byte more needs larger parts
      {5LL * 1024 * 1024 * mib, 525 * mib},  // the largest object there is: 5 TiB
  };
  for (const auto& [size, part] : expected) {
    EXPECT_EQ(s3_part_size(size), part) << size;
    EXPECT_LE((size + part - 1) / part, kS3MaxParts) << size;
    EXPECT_EQ(part % mib, 0) << size;
  }
}

TEST(S3Store, SettingsNameTheStoreAndTakeTheSecretFromTheEnvironmentOnly) {
  std::map<std::string, std::string> vars = {{"PELORIN_S3_SECRET_ACCESS_KEY", "s3cr3t"},
                                             {"PELORIN_S3_ACCESS_KEY_ID", "AKID"}};
  const Env env = [&](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  const auto cmd = parse_command_line(
      {"serve", "--blob-store", "s3://files/church", "--s3-endpoint", "http://127.0.0.1:9000"},
      env);
  EXPECT_TRUE(cmd.settings.uses_s3());
  EXPECT_EQ(cmd.settings.s3_access_key_id, "AKID");
  EXPECT_EQ(cmd.settings.s3_secret_access_key, "s3cr3t");
  EXPECT_EQ(cmd.settings.s3_region, "us-east-1");
  EXPECT_EQ(help_text().find("s3cr3t"), std::string::npos);
  // There is no flag for the secret: a command line is visible to every user.
  EXPECT_THROW(parse_command_line(
                   {"serve", "--blob-store", "s3://files", "--s3-secret-access-key", "x"}, env),
               std::invalid_argument);

  // The provider's usual variables serve when the service's own are unset.
  vars = {
      {"AWS_ACCESS_KEY_ID", "A2"}, {"AWS_SECRET_ACCESS_KEY", "S2"}, {"AWS_REGION", "ap-east-1"}};
  const auto aws = parse_command_line({"serve", "--blob-store", "s3://files"}, env);
  EXPECT_EQ(aws.settings.s3_access_key_id, "A2");
  EXPECT_EQ(aws.settings.s3_secret_access_key, "S2");
  EXPECT_EQ(aws.settings.s3_region, "ap-east-1");

  vars = {{"PELORIN_S3_ACCESS_KEY_ID", "AKID"}};
  const std::vector<std::vector<std::string>> refused = {
      {"serve", "--blob-store", "s3://files"},  // no secret
      {"serve", "--blob-store", "s3://Files"},
      {"serve", "--blob-store", "bucket"},
      {"serve", "--s3-endpoint", "127.0.0.1:9000"},
  };
  for (const auto& bad : refused)
    EXPECT_THROW(parse_command_line(bad, env), std::invalid_argument) << bad.back();
}

namespace {

std::string hex(const unsigned char* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

std::string hmac(const std::string& key, const std::string& text) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(text.data()),
                                text.size());
  crypto_auth_hmacsha256_final(&st, mac);
  return std::string(reinterpret_cast<char*>(mac), sizeof mac);
}

// The signature of a canonical request under `scope` ("20130524/us-east-1/s3/aws4_request").
std::string v4_signature(const std::string& secret, const std::string& canonical_request,
                         const std::string& date, const std::string& scope) {
  const std::string to_sign =
      "AWS4-HMAC-SHA256\n" + date + "\n" + scope + "\n" + sha256_hex(canonical_request);
  std::string key = "AWS4" + secret;
  std::istringstream parts(scope);
  for (std::string p; std::getline(parts, p, '/');) key = hmac(key, p);
  const std::string mac = hmac(key, to_sign);
  return hex(reinterpret_cast<const unsigned char*>(mac.data()), mac.size());
}

std::string url_decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A stand-in for the object store on loopback that checks every request's
// signature the way the store does: the query in canonical form (sorted,
// every value encoded), the signed headers as they arrived, the body's hash.
// Answers are those of a store that holds nothing, lists in two pages and
// takes every upload.
class SigningCheck {
 public:
  explicit SigningCheck(std::string secret) : secret_(std::move(secret)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~SigningCheck() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests, refused;

 private:
  void serve() {
    for (;;) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string data;
      char buf[65536];
      std::size_t body_at = std::string::npos, length = 0;
      while (body_at == std::string::npos || data.size() < body_at + length) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (body_at == std::string::npos &&
            (body_at = data.find("\r\n\r\n")) != std::string::npos) {
          body_at += 4;
          const auto at = data.find("ontent-Length: ");
          if (at != std::string::npos && at < body_at) length = std::stoul(data.substr(at + 15));
          if (data.find("Expect: 100-continue") < body_at)
            send(c, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
        }
      }
      const std::string answer = check(data.substr(0, body_at), data.substr(body_at));
      send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(c);
    }
  }

  std::string check(const std::string& head, const std::string& body) {
    std::istringstream lines(head);
    std::string method, target, line;
    lines >> method >> target;
    std::getline(lines, line);
    std::map<std::string, std::string> headers;
    while (std::getline(lines, line) && line.size() > 1) {
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon), value = line.substr(colon + 1);
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(" \r") + 1);
      headers[name] = value;
    }
    const auto q = target.find('?');
    const std::string path = target.substr(0, q),
                      query = q == std::string::npos ? "" : target.substr(q + 1);
    requests.push_back(method + " " + target);

    std::vector<std::string> params;
    std::istringstream pairs(query);
    for (std::string p; std::getline(pairs, p, '&');) {
      const auto eq = p.find('=');
      params.push_back(
          s3_encode(url_decode(p.substr(0, eq)), false) + "=" +
          (eq == std::string::npos ? "" : s3_encode(url_decode(p.substr(eq + 1)), false)));
    }
    std::sort(params.begin(), params.end());
    std::string canonical_query;
    for (const auto& p : params) canonical_query += (canonical_query.empty() ? "" : "&") + p;

    const std::string auth = headers["authorization"];
    const auto field = [&](const std::string& name) {
      const auto at = auth.find(name + "=") + name.size() + 1;
      return auth.substr(at, auth.find_first_of(", ", at) - at);
    };
    const std::string credential = field("Credential"), signed_names = field("SignedHeaders");
    std::string canonical_headers;
    std::istringstream names(signed_names);
    for (std::string n; std::getline(names, n, ';');) {
      if (!headers.count(n)) refused.push_back(target + ": signed header " + n + " not sent");
      canonical_headers += n + ":" + headers[n] + "\n";
    }
    const std::string payload = headers["x-amz-content-sha256"];
    if (payload != sha256_hex(body)) refused.push_back(target + ": body hash " + payload);
    const std::string request = method + "\n" + path + "\n" + canonical_query + "\n" +
                                canonical_headers + "\n" + signed_names + "\n" + payload;
    const std::string scope = credential.substr(credential.find('/') + 1);
    if (v4_signature(secret_, request, headers["x-amz-date"], scope) != field("Signature"))
      refused.push_back(method + " " + target + " signed as:\n" + request);

    std::string reply;
    if (query.find("uploads=") != std::string::npos)
      reply =
          "<InitiateMultipartUploadResult><UploadId>a/b+c=d~e</UploadId></"
          "InitiateMultipartUploadResult>";
    else if (query.find("list-type=2") != std::string::npos &&
             query.find("continuation-token") == std::string::npos)
      reply =
          "<ListBucketResult><IsTruncated>true</IsTruncated><NextContinuationToken>t/1+2=</"
          "NextContinuationToken>"
          "<Contents><Key>p q/uploads/u/0</Key><Size>5</Size></Contents></ListBucketResult>";
    else if (query.find("list-type=2") != std::string::npos)
      reply =
          "<ListBucketResult><IsTruncated>false</IsTruncated>"
          "<Contents><Key>p q/uploads/u/1</Key><Size>7</Size></Contents></ListBucketResult>";
    const int status = method == "HEAD" || (method == "GET" && query.empty()) ? 404 : 200;
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nETag: \"e\"\r\nContent-Length: " + std::to_string(reply.size()) +
           "\r\nConnection: close\r\n\r\n" + reply;
  }

  std::string secret_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// The checker below is our own reading of the signing rules; the object store's published
// example (a ranged GET of test.txt) must come out as the store computes it, or the checker
// would pass requests a real store refuses.
TEST(S3Store, TheSignatureCheckerAgreesWithThePublishedExample) {
  const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const std::string request =
      "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\n"
      "range:bytes=0-9\nx-amz-content-sha256:" +
      empty +
      "\nx-amz-date:20130524T000000Z\n\n"
      "host;range;x-amz-content-sha256;x-amz-date\n" +
      empty;
  EXPECT_EQ(v4_signature("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", request, "20130524T000000Z",
                         "20130524/us-east-1/s3/aws4_request"),
            "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

// Every kind of request the store makes carries a signature the object store
// accepts: query parameters sorted and encoded (upload ids and continuation
// tokens hold '/', '+' and '='), no header signed that is not sent, and the
// hash of each body, part by part.
TEST(S3Store, EveryRequestIsSignedInTheCanonicalForm) {
  crypto_init();
  SigningCheck store("s3cr3t/+key");
  S3Config c = parse_s3_url("s3://files/p q");
  c.endpoint = store.endpoint();
  c.region = "eu-west-1";
  c.access_key_id = "AKID";
  c.secret_access_key = "s3cr3t/+key";
  S3Client s3(c);

  const auto folder =
      std::filesystem::temp_directory_path() / ("pelorin-s3-sign-" + random_token(6));
  std::filesystem::create_directories(folder);
  const auto file = folder / "large.bin";
  {
    std::ofstream out(file, std::ios::binary);
    std::string bytes(kS3PartMin + 1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    out << bytes;
  }
  s3.check_bucket();
  s3.put("p q/uploads/u/0", "hello");
  EXPECT_FALSE(s3.exists("p q/blobs/x"));
  EXPECT_FALSE(s3.get("p q/blobs/x", [](std::string_view) {}));
  EXPECT_EQ(s3.list("p q/uploads/u/").objects.size(), 2u);
  s3.list("p q/uploads/", "/");
  s3.put_multipart("p q/blobs/large", file, kS3PartMin + 1000);
  s3.remove("p q/uploads/u/0");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(store.requests.size(), 13u) << "two pages of each list; create, two parts, complete";
  for (const auto& r : store.refused) ADD_FAILURE() << r;
}
