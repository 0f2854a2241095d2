#include "rotation/drive_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "rotation/jwt.h"

namespace pelorin::server::rotation {
namespace {

constexpr const char* kScope = "https://www.googleapis.com/auth/drive.readonly";
constexpr const char* kXlsxType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr long kMaxDownload = 32L << 20;

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  auto* s = static_cast<std::string*>(out);
  if (s->size() + size * n > static_cast<std::size_t>(kMaxDownload)) return 0;
  s->append(data, size * n);
  return size * n;
}

struct Curl {
  long status = 0;
  std::string body;
  bool ok = false;
};

Curl perform(const std::string& url, const std::vector<std::string>& headers,
             const std::string* post_body, long timeout_ms) {
  Curl out;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return out;
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> guard(list, curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &out.body);
  if (post_body) {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post_body->c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(post_body->size()));
  }
  out.ok = curl_easy_perform(curl.get()) == CURLE_OK;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &out.status);
  return out;
}

std::string escape(const std::string& s) {
  std::string out;
  char buf[4];
  for (const unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

DriveItem item_from(const Json& f) {
  return {f.value("id", ""), f.value("name", ""), f.value("mimeType", ""),
          f.value("modifiedTime", "")};
}

}  // namespace

DriveClient::DriveClient(DriveClientConfig config, Clock clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
  if (config_.key_file.empty()) return;
  std::ifstream in(config_.key_file);
  std::stringstream text;
  text << in.rdbuf();
  const auto key = Json::parse(text.str(), nullptr, false);
  if (!in || !key.is_object()) {
    std::cerr << "drive key file unreadable: " << config_.key_file.string() << "\n";
    return;
  }
  const auto email = key.value("client_email", "");
  private_key_ = key.value("private_key", "");
  token_uri_ = key.value("token_uri", "https://oauth2.googleapis.com/token");
  if (email.empty() || private_key_.empty() || !sign_rs256(Json::object(), private_key_)) {
    std::cerr << "drive key file lacks a usable client_email and private_key: "
              << config_.key_file.string() << "\n";
    private_key_.clear();
    return;
  }
  email_ = email;
}

Result<std::string> DriveClient::access_token() {
  if (!configured()) return Err::drive_not_configured;
  std::lock_guard lock(mu_);
  const auto now = clock_();
  if (!token_.empty() && now < token_expires_ms_) return token_;
  const auto iat = now / 1000;
  const auto jwt = sign_rs256(
      {{"iss", email_}, {"scope", kScope}, {"aud", token_uri_}, {"iat", iat}, {"exp", iat + 3600}},
      private_key_);
  if (!jwt) return Err::drive_not_configured;
  const std::string body =
      "grant_type=" + escape("urn:ietf:params:oauth:grant-type:jwt-bearer") + "&assertion=" + *jwt;
  const auto r = perform(token_uri_, {"Content-Type: application/x-www-form-urlencoded"}, &body,
                         config_.timeout_ms);
  const auto answer = Json::parse(r.body, nullptr, false);
  if (!r.ok || r.status != 200 || !answer.is_object() || !answer.contains("access_token")) {
    // The answer names the reason (a revoked key, a wrong clock); never the key itself.
    std::cerr << "drive sign-in failed: HTTP " << r.status << "\n";
    return r.ok && r.status / 100 == 4 ? Err::drive_not_configured : Err::drive_request_failed;
  }
  token_ = answer.value("access_token", "");
  // Renewed a minute early so a request never carries a token about to lapse.
  token_expires_ms_ = now + (answer.value("expires_in", 3600LL) - 60) * 1000;
  return token_;
}

Result<DriveClient::Answer> DriveClient::get(const std::string& url) {
  const auto token = access_token();
  if (!token) return token.error();
  const auto r = perform(url, {"Authorization: Bearer " + *token}, nullptr, config_.timeout_ms);
  if (!r.ok || r.status >= 500 || r.status == 429) return Err::drive_request_failed;
  if (r.status == 401) {
    std::lock_guard lock(mu_);
    token_.clear();
    return Err::drive_request_failed;
  }
  return Answer{r.status, r.body};
}

Result<std::vector<DriveItem>> DriveClient::list(const std::string& folder_id) {
  if (!configured()) return Err::drive_not_configured;
  if (!folder_id.empty() && !valid_drive_id(folder_id)) return Err::invalid_request;
  const std::string q = folder_id.empty() ? "sharedWithMe = true and trashed = false"
                                          : "'" + folder_id + "' in parents and trashed = false";
  std::vector<DriveItem> items;
  std::string page;
  do {
    auto url = config_.api_base + "/drive/v3/files?q=" + escape(q) +
               "&fields=" + escape("nextPageToken,files(id,name,mimeType,modifiedTime)") +
               "&orderBy=" + escape("folder,name") +
               "&pageSize=200&supportsAllDrives=true&includeItemsFromAllDrives=true";
    if (!page.empty()) url += "&pageToken=" + escape(page);
    const auto r = get(url);
    if (!r) return r.error();
    const auto body = Json::parse(r->body, nullptr, false);
    if (r->status == 404) return Err::not_found;
    if (r->status != 200 || !body.is_object()) return Err::drive_request_failed;
    for (const auto& f : body.value("files", Json::array()))
      if (f.is_object()) items.push_back(item_from(f));
    page = body.value("nextPageToken", "");
  } while (!page.empty() && items.size() < 2000);
  return items;
}

Result<DriveItem> DriveClient::metadata(const std::string& file_id) {
  if (!configured()) return Err::drive_not_configured;
  if (!valid_drive_id(file_id)) return Err::drive_rotation_file_failed;
  const auto r = get(config_.api_base + "/drive/v3/files/" + file_id + "?fields=" +
                     escape("id,name,mimeType,modifiedTime") + "&supportsAllDrives=true");
  if (!r) return r.error();
  const auto body = Json::parse(r->body, nullptr, false);
  if (r->status != 200 || !body.is_object()) return Err::drive_rotation_file_failed;
  return item_from(body);
}

Result<std::string> DriveClient::download(const DriveItem& item) {
  if (!configured()) return Err::drive_not_configured;
  if (!valid_drive_id(item.id)) return Err::drive_rotation_file_failed;
  const auto url =
      item.mime_type == kNativeSheetType
          ? config_.api_base + "/drive/v3/files/" + item.id +
                "/export?mimeType=" + escape(kXlsxType)
          : config_.api_base + "/drive/v3/files/" + item.id + "?alt=media&supportsAllDrives=true";
  const auto r = get(url);
  if (!r) return r.error();
  if (r->status != 200) return Err::drive_rotation_file_failed;
  return r->body;
}

namespace {

class NoDrive : public Drive {
 public:
  bool configured() const override { return false; }
  std::string account_email() const override { return ""; }
  Result<std::vector<DriveItem>> list(const std::string&) override {
    return Err::drive_not_configured;
  }
  Result<DriveItem> metadata(const std::string&) override { return Err::drive_not_configured; }
  Result<std::string> download(const DriveItem&) override { return Err::drive_not_configured; }
};

}  // namespace

std::unique_ptr<Drive> unconfigured_drive() {
  return std::make_unique<NoDrive>();
}

bool valid_drive_id(const std::string& id) {
  if (id.empty() || id.size() > 200) return false;
  for (const char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

namespace {

bool id_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// The id at the start of `text`: its longest prefix of id characters.
std::string_view leading_id(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && id_char(text[n])) ++n;
  return text.substr(0, n);
}

}  // namespace

// A pasted link names the file in its path (…/d/<id>/…) or as its `id` query
// parameter. Read by hand in one pass: a link is whatever a user pastes, and a
// regular expression over it recurses once per character in libstdc++.
std::string drive_file_id(const std::string& id_or_link) {
  const auto text = trim(id_or_link);
  if (valid_drive_id(text)) return text;
  std::string_view link = text;
  if (link.starts_with("https://"))
    link.remove_prefix(8);
  else if (link.starts_with("http://"))
    link.remove_prefix(7);
  else
    return "";
  const auto query_at = link.find_first_of("?#");
  const auto path_at = link.find('/');
  const std::string_view path =
      path_at < query_at ? link.substr(path_at, query_at - path_at) : std::string_view();
  // The last /d/<id> of the path, after a host of at least one character.
  if (path_at != std::string_view::npos && path_at > 0 && !path.empty()) {
    for (auto at = path.rfind("/d/"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : path.rfind("/d/", at - 1)) {
      const auto id = leading_id(path.substr(at + 3));
      if (!id.empty()) return std::string(id);
    }
  }
  // The last id=<id> parameter of the query.
  if (query_at == std::string_view::npos || query_at == 0 || link[query_at] != '?') return "";
  auto query = link.substr(query_at + 1);
  query = query.substr(0, query.find('#'));
  std::string found;
  for (std::size_t start = 0; start <= query.size();) {
    const auto amp = std::min(query.find('&', start), query.size());
    const auto param = query.substr(start, amp - start);
    if (param.starts_with("id=")) {
      const auto id = leading_id(param.substr(3));
      if (!id.empty()) found = id;
    }
    start = amp + 1;
  }
  return found;
}

}  // namespace pelorin::server::rotation
