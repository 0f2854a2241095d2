#include "updater/download.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/log.hpp"

namespace pelorin::host::updates {

namespace {

struct Sink {
  std::function<bool(const char*, size_t)> take;
  const TransferOptions* options;
  bool write_failed = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) noexcept {
  size_t taken = 0;
  guarded("update transfer", [&] {
    auto* sink = static_cast<Sink*>(user);
    if (sink->take(data, size * count)) {
      taken = size * count;
    } else {
      sink->write_failed = true;
    }
  });
  return taken;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  int stop = 1;
  guarded("update progress", [&] {
    const auto* options = static_cast<Sink*>(user)->options;
    stop = options->cancelled && options->cancelled() ? 1 : 0;
  });
  return stop;
}

struct CurlCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// One GET with the updater's rules; the status of a completed transfer, or the failure.
Result<long> get(const std::string& url, const TransferOptions& options, Sink& sink,
                 const std::function<bool(CURL*)>& on_headers = {}) {
  if (!is_https(url)) return Error{"not_https", "update addresses must use HTTPS: " + url};
  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!curl) return Error{"network_error", "cannot start an HTTP request"};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (on_headers) {
    // Status and length are known once the headers are in: the first body bytes tell. The
    // body of an answer that is not taken (an error page) is read past, not kept.
    auto state = std::make_shared<int>(0);  // 0 unknown, 1 taken, 2 read past
    auto take = sink.take;
    sink.take = [c, state, take, on_headers](const char* data, size_t n) {
      if (*state == 0) *state = on_headers(c) ? 1 : 2;
      return *state == 2 || take(data, n);
    };
  }
  const CURLcode code = curl_easy_perform(c);
  if (sink.write_failed) return Error{"write_failed", "the update could not be written to disk"};
  if (code == CURLE_ABORTED_BY_CALLBACK) return Error{"aborted", "the update was cancelled"};
  if (code != CURLE_OK) return Error{"network_error", curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200)
    return Error{"http_error", url + " answered with status " + std::to_string(status)};
  return status;
}

}  // namespace

bool is_https(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  return scheme == "https://";
}

Result<std::string> fetch_text(const std::string& url, const TransferOptions& options) {
  constexpr size_t kLimit = 1 << 20;  // a manifest is a few hundred bytes
  std::string body;
  Sink sink{[&](const char* data, size_t n) {
              if (body.size() + n > kLimit) return false;
              body.append(data, n);
              return true;
            },
            &options};
  auto r = get(url, options, sink);
  if (!r) {
    if (r.error().code == "write_failed")
      return Error{"invalid_manifest", url + " answered with more than a manifest"};
    return r.error();
  }
  return body;
}

Result<> download_file(const std::string& url, const std::filesystem::path& file,
                       const TransferOptions& options,
                       const std::function<void(std::optional<std::uint64_t>)>& started,
                       const std::function<void(std::uint64_t)>& progress) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return Error{"write_failed", file.string() + ": cannot be written"};
  std::uint64_t received = 0;
  bool too_large = false;
  Sink sink{[&](const char* data, size_t n) {
              received += n;
              if (too_large || (options.max_bytes > 0 && received > options.max_bytes)) {
                too_large = true;
                return false;
              }
              if (std::fwrite(data, 1, n, out.get()) != n) return false;
              if (progress) progress(n);
              return true;
            },
            &options};
  auto status = get(url, options, sink, [&](CURL* c) {
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) return false;
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (options.max_bytes > 0 && length > 0 &&
        static_cast<std::uint64_t>(length) > options.max_bytes) {
      too_large = true;  // taken, so the first bytes end the transfer
      return true;
    }
    if (started) started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    return true;
  });
  if (too_large) return Error{"too_large", url + " is larger than the update's declared size"};
  if (!status) return status.error();
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
    return Error{"write_failed", file.string() + ": cannot be written"};
  return {};
}

}  // namespace pelorin::host::updates
