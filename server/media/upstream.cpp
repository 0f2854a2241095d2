/*
 * Implements VideoService over HTTP with libcurl: data-interface reads, thumbnail images, and
 * OAuth code exchange and refresh. Every request goes through fetch(), which borrows a curl handle
 * from HandlePool, caps the body through collect(), and returns the handle only after a transfer
 * that succeeds. data_get() adds the API key or a user's bearer token and turns non-200 answers
 * into errors; token_request() posts the client credentials and passes the provider's error name
 * out. url_encode() escapes every query value.
 */
#include "media/upstream.h"

#include <curl/curl.h>

#include <iostream>
#include <mutex>
#include <vector>

namespace pelorin::server::media {
namespace {

struct Answer {
  long status = 0;
  std::string body;
};

struct Sink {
  std::string* body;
  std::size_t limit;
  bool too_large = false;
};

// curl calls this for each chunk of the body. Returning less than size * n makes curl abort the
// transfer with a write error, and too_large records that the limit, not the network, stopped it.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  if (sink->body->size() + size * n > sink->limit) {
    sink->too_large = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, size * n);
  return size * n;
}

// Easy handles kept between exchanges: each keeps its connections (and their
// TLS sessions) and resolved names, so a call reuses a warm connection instead
// of opening a new one (a handshake each time, and a pile of sockets waiting
// out TIME_WAIT under load). One handle serves one exchange at a time.
class HandlePool {
 public:
  HandlePool() = default;
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;
  ~HandlePool() {
    for (CURL* h : idle_) curl_easy_cleanup(h);
  }

  // The newest idle handle is reused first; when none is idle a new one is made, and a null result
  // there makes fetch() fail with youtube_unavailable.
  CURL* take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        CURL* h = idle_.back();
        idle_.pop_back();
        curl_easy_reset(h);  // options go, connections and caches stay
        return h;
      }
    }
    return curl_easy_init();
  }
  void give_back(CURL* h) {
    std::lock_guard lock(mutex_);
    idle_.push_back(h);
  }

 private:
  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

class HttpVideoService final : public VideoService {
 public:
  explicit HttpVideoService(UpstreamConfig c) : c_(std::move(c)) {}

  // Unauthenticated reads need an API key, while OAuth needs both the client id and the secret.
  bool configured() const override { return !c_.api_key.empty(); }
  bool oauth_configured() const override {
    return !c_.oauth_client_id.empty() && !c_.oauth_client_secret.empty();
  }

  Result<SearchPage> search(const std::string& query, int limit,
                            const std::string& page_token) override {
    std::string url = c_.data_api_base +
                      "/search?part=snippet&type=video&maxResults=" + std::to_string(limit) +
                      "&q=" + url_encode(query);
    if (!page_token.empty()) url += "&pageToken=" + url_encode(page_token);
    auto j = data_get(url, "", Err::youtube_search_failed);
    if (!j) return j.error();
    return read_search(*j, Err::youtube_search_failed);
  }

  Result<std::vector<VideoDetails>> videos(const std::vector<std::string>& ids) override {
    std::string joined;
    // Ids are joined with commas and the whole list is URL-encoded, so each comma is sent as %2C.
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    auto j =
        data_get(c_.data_api_base + "/videos?part=snippet,contentDetails&id=" + url_encode(joined),
                 "", Err::youtube_import_failed);
    if (!j) return j.error();
    return read_videos(*j, Err::youtube_import_failed);
  }

  Result<ListPage> playlist_items(const std::string& playlist_id, const std::string& page_token,
                                  const std::string& user_token) override {
    // 50 per page is the page size behind playlist_videos' paging.
    std::string url = c_.data_api_base +
                      "/playlistItems?part=snippet,contentDetails&maxResults=50&playlistId=" +
                      url_encode(playlist_id);
    if (!page_token.empty()) url += "&pageToken=" + url_encode(page_token);
    auto j = data_get(url, user_token, Err::youtube_import_failed);
    if (!j) return j.error();
    return read_playlist_items(*j, Err::youtube_import_failed);
  }

  Result<AccountPlaylistsPage> account_playlists(const std::string& user_token,
                                                 const std::string& page_token) override {
    std::string url =
        c_.data_api_base + "/playlists?part=snippet,contentDetails&mine=true&maxResults=50";
    if (!page_token.empty()) url += "&pageToken=" + url_encode(page_token);
    auto j = data_get(url, user_token, Err::youtube_import_failed);
    if (!j) return j.error();
    return read_account_playlists(*j, Err::youtube_import_failed);
  }

  Result<std::string> thumbnail(const std::string& video_id, const std::string& quality) override {
    // Images come from the image host without a key, so they cost no quota.
    const auto a = fetch(c_.image_base + "/vi/" + video_id + "/" + quality + ".jpg", {}, "");
    if (!a) return a.error();
    // A 404 means the video or that quality does not exist; any other non-200 status, or an empty
    // body, counts as unavailable.
    if (a->status == 404) return Err::youtube_video_not_found;
    if (a->status != 200 || a->body.empty()) return Err::youtube_unavailable;
    return a->body;
  }

  std::string consent_url(const std::string& state,
                          const std::string& redirect_uri) const override {
    // access_type=offline with prompt=consent asks the provider for a refresh token, which
    // oauth_callback() requires; the scope is read-only.
    return c_.oauth_authorize_url + "?response_type=code&access_type=offline&prompt=consent" +
           "&include_granted_scopes=true&client_id=" + url_encode(c_.oauth_client_id) +
           "&redirect_uri=" + url_encode(redirect_uri) +
           "&scope=" + url_encode("https://www.googleapis.com/auth/youtube.readonly") +
           "&state=" + url_encode(state);
  }

  Result<OAuthTokens> exchange_code(const std::string& code, const std::string& redirect_uri,
                                    std::string* provider_error) override {
    return token_request("grant_type=authorization_code&code=" + url_encode(code) +
                             "&redirect_uri=" + url_encode(redirect_uri),
                         provider_error);
  }

  Result<OAuthTokens> refresh(const std::string& refresh_token,
                              std::string* provider_error) override {
    return token_request("grant_type=refresh_token&refresh_token=" + url_encode(refresh_token),
                         provider_error);
  }

 private:
  // One exchange. Time-outs, refused connections and bodies cut short all
  // read as `youtube_unavailable`: the upstream, not the request, failed.
  Result<Answer> fetch(const std::string& url, const std::string& post_body,
                       const std::string& bearer) const {
    CURL* curl = handles_.take();
    if (curl == nullptr) return Err::youtube_unavailable;
    Answer a;
    Sink sink{&a.body, c_.max_answer_bytes};
    curl_slist* headers = nullptr;
    const std::string auth = "Authorization: Bearer " + bearer;
    // The Authorization header is sent only with a user token; server-key calls carry the key in
    // the URL instead.
    if (!bearer.empty()) headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only HTTP and HTTPS are allowed, so a configured base URL cannot reach any other protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // NOSIGNAL keeps curl from using signals for its time-outs, which matters when several threads
    // run transfers.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, c_.connect_timeout_ms);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, c_.timeout_ms);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An empty string asks curl to accept every encoding it can decode and to decompress the body
    // itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!post_body.empty()) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body.c_str());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(post_body.size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    // A status is read even after an error; on success, non-200 answers are returned with their
    // bodies for the caller to judge.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_slist_free_all(headers);
    if (rc == CURLE_OK) {
      handles_.give_back(curl);
    } else {
      curl_easy_cleanup(curl);  // with whatever broken connection it holds
    }
    if (rc != CURLE_OK) {
      // The address holds the key: log the path only.
      std::cerr << "video service: " << curl_easy_strerror(rc) << " on "
                << url.substr(0, url.find('?')) << '\n';
      // A body over max_answer_bytes is reported as youtube_search_failed; every other transport
      // failure is youtube_unavailable.
      return sink.too_large ? Err::youtube_search_failed : Err::youtube_unavailable;
    }
    return a;
  }

  Result<Json> data_get(std::string url, const std::string& user_token, Err fallback) const {
    if (user_token.empty()) {
      if (!configured()) return Err::youtube_not_configured;
      // Each data URL already has a '?', so the key is appended with '&'; it is added only when no
      // user token is given.
      url += "&key=" + url_encode(c_.api_key);
    }
    const auto a = fetch(url, "", user_token);
    if (!a) return a.error();
    if (a->status != 200) return data_api_error(a->status, a->body, fallback);
    Json j = Json::parse(a->body, nullptr, false);
    // A 200 answer that is not a JSON object is reported as the caller's fallback error.
    if (!j.is_object()) return fallback;  // garbage from upstream
    return j;
  }

  Result<OAuthTokens> token_request(const std::string& grant, std::string* provider_error) const {
    if (!oauth_configured()) return Err::youtube_oauth_not_configured;
    const std::string body = grant + "&client_id=" + url_encode(c_.oauth_client_id) +
                             "&client_secret=" + url_encode(c_.oauth_client_secret);
    const auto a = fetch(c_.oauth_token_url, body, "");
    if (!a) return a.error();
    const Json j = Json::parse(a->body, nullptr, false);
    if (a->status != 200 || !j.is_object() || !j.contains("access_token")) {
      // The provider's error name, e.g. invalid_grant, is copied out so oauth_callback() can give
      // a specific reason.
      if (provider_error != nullptr && j.is_object() && j.contains("error") &&
          j["error"].is_string())
        *provider_error = j["error"].get<std::string>();
      return Err::youtube_token_refresh_failed;
    }
    OAuthTokens t;
    t.access_token = j.value("access_token", "");
    t.refresh_token = j.value("refresh_token", "");
    // When the provider omits expires_in, the token is taken to last one hour.
    t.expires_in_s = j.value("expires_in", 3600LL);
    t.scope = j.value("scope", "");
    return t;
  }

  UpstreamConfig c_;
  mutable HandlePool handles_;
};

}  // namespace

std::unique_ptr<VideoService> make_http_video_service(UpstreamConfig config) {
  return std::make_unique<HttpVideoService>(std::move(config));
}

std::string url_encode(std::string_view s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Letters, digits and "-_.~" stay as they are; every other byte becomes %XX in upper-case hex,
    // e.g. space gives %20. A multi-byte UTF-8 character turns into one triplet per byte.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace pelorin::server::media
