#include "services/http_fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "app/build_settings.hpp"
#include "core/log.hpp"

namespace pelorin::host::http {

struct Client::State {
  Poster post;
  std::mutex mutex;
  std::condition_variable idle;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> running;
  int workers = 0;
  bool closing = false;
};

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

struct Transfer {
  Response* response;
  const std::function<bool()>* cancelled;
};

// curl callbacks are C: nothing may throw through them. Taking fewer bytes than offered
// (0) makes curl fail the transfer instead of losing bytes silently.
size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  size_t taken = 0;
  guarded("http body", [&] {
    auto* t = static_cast<Transfer*>(user);
    t->response->body.insert(t->response->body.end(), data, data + size * count);
    taken = size * count;
  });
  return taken;
}

size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  size_t taken = 0;
  guarded("http header", [&] {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line starts a new response (redirects, 100 Continue): keep only the last.
      t->response->headers.clear();
      const auto first = line.find(' ');
      const auto second =
          first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
      t->response->status_text = second == std::string::npos ? "" : line.substr(second + 1);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      t->response->headers.emplace_back(lower(line.substr(0, colon)), value);
    }
    taken = size * count;
  });
  return taken;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  int stop = 1;
  guarded("http progress", [&] { stop = (*static_cast<Transfer*>(user)->cancelled)() ? 1 : 0; });
  return stop;
}

}  // namespace

bool allowed_url(const std::string& url) {
  const auto l = lower(url.substr(0, 8));
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

Result Client::perform(const Request& request, const std::function<bool()>& cancelled) {
  if (!allowed_url(request.url)) {
    return Error{"url_not_allowed", "only http and https URLs can be fetched"};
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Error{"network_error", "cannot start an HTTP request"};
  Response response;
  Transfer transfer{&response, &cancelled};
  curl_slist* headers = nullptr;
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    has_content_type = has_content_type || lower(name) == "content-type";
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // curl would otherwise add headers of its own that a browser does not send.
  headers = curl_slist_append(headers, "Expect:");
  if (!has_content_type && !request.body.empty())
    headers = curl_slist_append(headers, "Content-Type:");

  const std::string method = request.method.empty() ? "GET" : request.method;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pelorin/" PELORIN_VERSION);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" || !request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    static const char kEmpty[] = "";  // a null body would make curl read from stdin
    curl_easy_setopt(
        curl, CURLOPT_POSTFIELDS,
        request.body.empty() ? kEmpty : reinterpret_cast<const char*>(request.body.data()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective != nullptr ? effective : request.url;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code == CURLE_ABORTED_BY_CALLBACK) return Error{"aborted", curl_easy_strerror(code)};
  if (code != CURLE_OK) return Error{"network_error", curl_easy_strerror(code)};
  return response;
}

Client::Client(Poster post_to_main) : state_(std::make_shared<State>()) {
  state_->post = std::move(post_to_main);
}

Client::~Client() {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  for (auto& [key, flag] : state_->running) flag->store(true);
  state_->idle.wait(lock, [&] { return state_->workers == 0; });
}

void Client::start(const std::string& key, Request request, std::function<void(Result)> done) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(state_->mutex);
    state_->running[key] = flag;
    ++state_->workers;
  }
  std::thread([state = state_, key, flag, request = std::move(request),
               done = std::move(done)]() mutable {
    Result result = perform(request, [&] { return flag->load(); });
    std::lock_guard lock(state->mutex);
    if (auto it = state->running.find(key); it != state->running.end() && it->second == flag)
      state->running.erase(it);
    if (!state->closing) {
      state->post([done = std::move(done), result = std::move(result)]() mutable {
        done(std::move(result));
      });
    }
    --state->workers;
    state->idle.notify_all();
  }).detach();
}

bool Client::cancel(const std::string& key) {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->running.find(key);
  if (it == state_->running.end()) return false;
  it->second->store(true);
  return true;
}

}  // namespace pelorin::host::http
