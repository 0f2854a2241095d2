#include "store/s3.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "core/crypto.h"

namespace pelorin::server::store {
namespace fs = std::filesystem;

namespace {

const std::string kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// An open file closed on every path out.
struct Fd {
  explicit Fd(const fs::path& p) : fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + p.string());
  }
  ~Fd() { ::close(fd); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int fd;
};

ssize_t pread_full(int fd, char* out, std::size_t n, long long offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? -1 : static_cast<ssize_t>(done);
    done += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

std::string hash_range(int fd, long long offset, long long length) {
  Sha256 hash;
  std::string buffer(1 << 20, '\0');
  while (length > 0) {
    const auto n = static_cast<std::size_t>(std::min<long long>(length, buffer.size()));
    if (pread_full(fd, buffer.data(), n, offset) != static_cast<ssize_t>(n))
      throw std::runtime_error("file shorter than expected");
    hash.update(std::string_view(buffer.data(), n));
    offset += static_cast<long long>(n);
    length -= static_cast<long long>(n);
  }
  return hash.hex_digest();
}

// The elements named `record` anywhere in the document, each as the texts of
// its child elements by name; or with an empty `record`, the root's name
// under "" and the texts of the root's children.
using XmlRecord = std::map<std::string, std::string>;
std::vector<XmlRecord> xml_records(const std::string& body, const char* record) {
  std::vector<XmlRecord> out;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!doc) return out;
  const auto children = [](xmlNodePtr n) {
    XmlRecord r;
    for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      xmlChar* text = xmlNodeGetContent(c);
      r[reinterpret_cast<const char*>(c->name)] = text ? reinterpret_cast<const char*>(text) : "";
      xmlFree(text);
    }
    return r;
  };
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) return out;
  if (*record == '\0') {
    out.push_back(children(root));
    out.back()[""] = reinterpret_cast<const char*>(root->name);
    return out;
  }
  std::vector<xmlNodePtr> stack{root};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    if (xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(record)) == 0) {
      out.push_back(children(n));
      continue;
    }
    for (xmlNodePtr c = n->last; c != nullptr; c = c->prev)
      if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
  }
  return out;
}

std::string xml_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  const std::string_view line(data, size * n);
  if (line.size() > 5 && strncasecmp(line.data(), "etag:", 5) == 0) {
    std::string value(line.substr(5));
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.pop_back();
    *static_cast<std::string*>(user) = value;
  }
  return size * n;
}

}  // namespace

// What a request sends: nothing, bytes in memory or a range of a file, and the
// hash of it that the signature covers.
struct S3Client::Body {
  std::string_view memory;
  int fd = -1;
  long long offset = 0;
  long long length = 0;
  std::string sha256 = kEmptySha256;
  const char* content_type = nullptr;

  long long size() const { return fd >= 0 ? length : static_cast<long long>(memory.size()); }
};

S3Config parse_s3_url(const std::string& url) {
  if (url.rfind("s3://", 0) != 0)
    throw std::invalid_argument("an S3 store is named s3://BUCKET/PREFIX, got \"" + url + "\"");
  S3Config c;
  const std::string rest = url.substr(5);
  const auto slash = rest.find('/');
  c.bucket = rest.substr(0, slash);
  if (slash != std::string::npos) c.prefix = rest.substr(slash + 1);
  // Bucket names: 3-63 lower-case letters, digits, dots and hyphens.
  bool bucket_ok = c.bucket.size() >= 3 && c.bucket.size() <= 63;
  for (char ch : c.bucket)
    bucket_ok = bucket_ok &&
                ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-');
  if (!bucket_ok)
    throw std::invalid_argument("not an S3 bucket name in \"" + url +
                                "\" (3-63 lower-case letters, digits, dots, hyphens)");
  while (!c.prefix.empty() && c.prefix.back() == '/') c.prefix.pop_back();
  if (c.prefix.find("//") != std::string::npos || (!c.prefix.empty() && c.prefix.front() == '/'))
    throw std::invalid_argument("empty folder in the S3 prefix of \"" + url + "\"");
  if (!c.prefix.empty()) c.prefix += '/';
  return c;
}

std::string s3_encode(std::string_view s, bool keep_slash) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || (keep_slash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

long long s3_part_size(long long size) {
  constexpr long long mib = 1LL << 20;
  const long long needed = (size + kS3MaxParts - 1) / kS3MaxParts;
  return std::max(kS3PartMin, (needed + mib - 1) / mib * mib);
}

S3Client::S3Client(S3Config config)
    : config_(std::move(config)), sigv4_("aws:amz:" + config_.region + ":s3") {
  while (!config_.endpoint.empty() && config_.endpoint.back() == '/') config_.endpoint.pop_back();
}

S3Client::~S3Client() {
  for (void* h : handles_) curl_easy_cleanup(static_cast<CURL*>(h));
}

std::string S3Client::url(const std::string& key, const std::string& query) const {
  std::string u = config_.endpoint.empty() ? "https://" + config_.bucket + ".s3." + config_.region +
                                                 ".amazonaws.com/" + s3_encode(key, true)
                                           : config_.endpoint + "/" + config_.bucket +
                                                 (key.empty() ? "" : "/" + s3_encode(key, true));
  if (!query.empty()) u += "?" + query;
  return u;
}

void* S3Client::take_handle() {
  {
    std::lock_guard lock(handles_mutex_);
    if (!handles_.empty()) {
      void* h = handles_.back();
      handles_.pop_back();
      return h;
    }
  }
  CURL* h = curl_easy_init();
  if (h == nullptr) throw S3Error("cannot start a request to the S3 store");
  return h;
}

void S3Client::give_back(void* handle) {
  std::lock_guard lock(handles_mutex_);
  handles_.push_back(handle);
}

S3Client::Answer S3Client::perform(const std::string& method, const std::string& key,
                                   const std::string& query, const Body& body,
                                   const std::function<void(std::string_view)>* sink) {
  struct Transfer {
    const Body* body;
    long long sent = 0;
    CURL* curl;
    Answer* answer;
    const std::function<void(std::string_view)>* sink;
    bool delivered = false;
  };
  const std::string target = url(key, query);
  Answer answer;
  for (int attempt = 1;; ++attempt) {
    answer = {};
    std::unique_ptr<void, std::function<void(void*)>> handle(take_handle(),
                                                             [this](void* h) { give_back(h); });
    CURL* curl = static_cast<CURL*>(handle.get());
    curl_easy_reset(curl);
    Transfer t{&body, 0, curl, &answer, sink};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("x-amz-content-sha256: " + body.sha256).c_str());
    if (body.content_type != nullptr)
      headers =
          curl_slist_append(headers, (std::string("Content-Type: ") + body.content_type).c_str());
    // No "Expect:" to suppress 100-continue: libcurl would sign the header it
    // then leaves out, and the store would refuse the signature.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> header_list(headers, curl_slist_free_all);

    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Large objects take as long as they take; a transfer that stalls fails.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, sigv4_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, config_.access_key_id.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, config_.secret_access_key.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.etag);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t n, void* user) {
          auto* t = static_cast<Transfer*>(user);
          long status = 0;
          curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
          if (t->sink != nullptr && status / 100 == 2) {
            try {
              (*t->sink)(std::string_view(data, size * n));
            } catch (const std::exception&) {
              return std::size_t{0};  // the transfer fails
            }
            t->delivered = true;
          } else {
            t->answer->body.append(data, size * n);
          }
          return size * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (method == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method == "PUT") {
      curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(
          curl, CURLOPT_READFUNCTION, +[](char* out, std::size_t size, std::size_t n, void* user) {
            auto* t = static_cast<Transfer*>(user);
            const auto want =
                static_cast<std::size_t>(std::min<long long>(size * n, t->body->size() - t->sent));
            if (want == 0) return std::size_t{0};
            if (t->body->fd >= 0) {
              if (pread_full(t->body->fd, out, want, t->body->offset + t->sent) !=
                  static_cast<ssize_t>(want))
                return static_cast<std::size_t>(CURL_READFUNC_ABORT);
            } else {
              t->body->memory.copy(out, want, static_cast<std::size_t>(t->sent));
            }
            t->sent += static_cast<long long>(want);
            return want;
          });
      curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    } else if (method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // Never null: libcurl would then read the body from standard input.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.memory.empty() ? "" : body.memory.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(body.memory.size()));
    } else if (method != "GET") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    const bool transient = rc != CURLE_OK || answer.status >= 500;
    // A failed read of an object already partly handed on is not repeated.
    if (transient && attempt < 3 && !t.delivered) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
      continue;
    }
    if (rc != CURLE_OK)
      throw S3Error("S3 " + method + " " + config_.bucket + "/" + key + ": " +
                    curl_easy_strerror(rc));
    return answer;
  }
}

S3Client::Answer S3Client::expect_ok(const std::string& method, const std::string& key,
                                     const std::string& query, const Body& body) {
  Answer a = perform(method, key, query, body);
  // A completion may fail after its 200 has been sent: the body then is an error.
  auto root = a.body.empty() ? std::vector<XmlRecord>{} : xml_records(a.body, "");
  const bool error_body = !root.empty() && root[0][""] == "Error";
  if (a.status / 100 == 2 && !error_body) return a;
  std::string why = std::to_string(a.status);
  if (error_body) why += " " + root[0]["Code"] + " (" + root[0]["Message"] + ")";
  throw S3Error("S3 " + method + " " + config_.bucket + "/" + key + ": " + why);
}

void S3Client::check_bucket() {
  expect_ok("GET", "", "list-type=2&max-keys=1&prefix=" + s3_encode(config_.prefix, false), {});
}

bool S3Client::exists(const std::string& key) {
  const Answer a = perform("HEAD", key, "", {});
  if (a.status == 404) return false;
  if (a.status / 100 != 2)
    throw S3Error("S3 HEAD " + config_.bucket + "/" + key + ": " + std::to_string(a.status));
  return true;
}

void S3Client::put(const std::string& key, std::string_view data) {
  Body b;
  b.memory = data;
  b.sha256 = sha256_hex(data);
  b.content_type = "application/octet-stream";
  expect_ok("PUT", key, "", b);
}

void S3Client::put_file(const std::string& key, const fs::path& file, long long offset,
                        long long length, const std::string& sha256) {
  const Fd fd(file);
  Body b;
  b.fd = fd.fd;
  b.offset = offset;
  b.length = length;
  b.sha256 = sha256;
  b.content_type = "application/octet-stream";
  expect_ok("PUT", key, "", b);
}

bool S3Client::get(const std::string& key, const std::function<void(std::string_view)>& sink) {
  const Answer a = perform("GET", key, "", {}, &sink);
  if (a.status == 404) return false;
  if (a.status / 100 != 2)
    throw S3Error("S3 GET " + config_.bucket + "/" + key + ": " + std::to_string(a.status));
  return true;
}

void S3Client::remove(const std::string& key) {
  const Answer a = perform("DELETE", key, "", {});
  if (a.status / 100 != 2 && a.status != 404)
    throw S3Error("S3 DELETE " + config_.bucket + "/" + key + ": " + std::to_string(a.status));
}

S3Client::Listed S3Client::list(const std::string& prefix, const std::string& delimiter) {
  Listed out;
  std::string token;
  for (;;) {
    // Parameters in code-point order, as the signature's canonical form has them.
    std::string query;
    if (!token.empty()) query += "continuation-token=" + s3_encode(token, false) + "&";
    if (!delimiter.empty()) query += "delimiter=" + s3_encode(delimiter, false) + "&";
    query += "list-type=2&prefix=" + s3_encode(prefix, false);
    const Answer a = expect_ok("GET", "", query, {});
    for (auto& r : xml_records(a.body, "Contents")) {
      long long size = 0;
      try {
        size = std::stoll(r["Size"]);
      } catch (const std::exception&) {
        size = -1;
      }
      out.objects.emplace_back(r["Key"], size);
    }
    for (auto& r : xml_records(a.body, "CommonPrefixes")) out.prefixes.push_back(r["Prefix"]);
    auto root = xml_records(a.body, "");
    if (root.empty() || root[0]["IsTruncated"] != "true") break;
    token = root[0]["NextContinuationToken"];
    if (token.empty()) break;
  }
  return out;
}

void S3Client::put_multipart(const std::string& key, const fs::path& file, long long length) {
  Body start;
  start.content_type = "application/octet-stream";  // the object's type, once complete
  auto created = xml_records(expect_ok("POST", key, "uploads=", start).body, "");
  const std::string upload_id = created.empty() ? "" : created[0]["UploadId"];
  if (upload_id.empty()) throw S3Error("S3 POST " + key + ": no upload id in the answer");
  const std::string id_query = "uploadId=" + s3_encode(upload_id, false);
  try {
    const Fd fd(file);
    const long long part = s3_part_size(length);
    std::string complete = "<CompleteMultipartUpload>";
    for (long long n = 1, offset = 0; offset < length; ++n, offset += part) {
      Body b;
      b.fd = fd.fd;
      b.offset = offset;
      b.length = std::min(part, length - offset);
      b.sha256 = hash_range(fd.fd, b.offset, b.length);
      const auto a = expect_ok("PUT", key, "partNumber=" + std::to_string(n) + "&" + id_query, b);
      if (a.etag.empty())
        throw S3Error("S3 PUT " + key + ": no ETag for part " + std::to_string(n));
      complete += "<Part><PartNumber>" + std::to_string(n) + "</PartNumber><ETag>" +
                  xml_escape(a.etag) + "</ETag></Part>";
    }
    complete += "</CompleteMultipartUpload>";
    Body b;
    b.memory = complete;
    b.sha256 = sha256_hex(complete);
    b.content_type = "application/xml";
    expect_ok("POST", key, id_query, b);
  } catch (...) {
    // The parts are invisible but kept (and billed) until the upload ends.
    try {
      perform("DELETE", key, id_query, {});
    } catch (const std::exception&) {
    }
    throw;
  }
}

}  // namespace pelorin::server::store
