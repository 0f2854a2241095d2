#include "media/data_api.h"

#include <cctype>
#include <cmath>

namespace pelorin::server::media {
namespace {

std::string text_at(const Json& j, std::initializer_list<const char*> path) {
  const Json* cur = &j;
  for (const char* key : path) {
    if (!cur->is_object()) return {};
    const auto it = cur->find(key);
    if (it == cur->end()) return {};
    cur = &*it;
  }
  return cur->is_string() ? clean_text(cur->get<std::string>()) : std::string();
}

const Json* items_of(const Json& answer) {
  if (!answer.is_object()) return nullptr;
  const auto it = answer.find("items");
  if (it == answer.end()) return nullptr;
  return it->is_array() ? &*it : nullptr;
}

std::string best_thumbnail(const Json& snippet) {
  for (const char* q : {"medium", "high", "default"}) {
    auto url = text_at(snippet, {"thumbnails", q, "url"});
    if (!url.empty()) return url;
  }
  return {};
}

}  // namespace

std::optional<double> iso8601_duration_s(std::string_view s) {
  if (s.size() < 3 || s[0] != 'P') return std::nullopt;
  double total = 0;
  bool in_time = false, any = false;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == 'T') {
      if (in_time) return std::nullopt;
      in_time = true;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
    if (j == i || j == s.size()) return std::nullopt;
    double n = 0;
    try {
      n = std::stod(std::string(s.substr(i, j - i)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    const char unit = s[j];
    if (!in_time && unit == 'W')
      total += n * 7 * 86400;
    else if (!in_time && unit == 'D')
      total += n * 86400;
    else if (in_time && unit == 'H')
      total += n * 3600;
    else if (in_time && unit == 'M')
      total += n * 60;
    else if (in_time && unit == 'S')
      total += n;
    else
      return std::nullopt;  // years and months have no fixed length
    any = true;
    i = j + 1;
  }
  if (!any || !std::isfinite(total)) return std::nullopt;
  return total;
}

Result<SearchPage> read_search(const Json& answer, Err fallback) {
  const Json* items = items_of(answer);
  if (items == nullptr) return fallback;
  SearchPage page;
  for (const auto& item : *items) {
    VideoResult r;
    r.video_id = text_at(item, {"id", "videoId"});
    if (r.video_id.empty()) continue;  // channels and playlists in the results
    r.title = text_at(item, {"snippet", "title"});
    r.channel_title = text_at(item, {"snippet", "channelTitle"});
    if (item.contains("snippet")) r.thumbnail_url = best_thumbnail(item["snippet"]);
    page.results.push_back(std::move(r));
  }
  page.next_page_token = text_at(answer, {"nextPageToken"});
  return page;
}

Result<std::vector<VideoDetails>> read_videos(const Json& answer, Err fallback) {
  const Json* items = items_of(answer);
  if (items == nullptr) return fallback;
  std::vector<VideoDetails> out;
  for (const auto& item : *items) {
    VideoDetails d;
    d.video_id = text_at(item, {"id"});
    if (d.video_id.empty()) continue;
    d.title = text_at(item, {"snippet", "title"});
    d.channel_title = text_at(item, {"snippet", "channelTitle"});
    d.duration_s = iso8601_duration_s(text_at(item, {"contentDetails", "duration"})).value_or(0);
    out.push_back(std::move(d));
  }
  return out;
}

Result<ListPage> read_playlist_items(const Json& answer, Err fallback) {
  const Json* items = items_of(answer);
  if (items == nullptr) return fallback;
  ListPage page;
  for (const auto& item : *items) {
    VideoResult r;
    r.video_id = text_at(item, {"contentDetails", "videoId"});
    if (r.video_id.empty()) r.video_id = text_at(item, {"snippet", "resourceId", "videoId"});
    if (r.video_id.empty()) continue;
    r.title = text_at(item, {"snippet", "title"});
    r.channel_title = text_at(item, {"snippet", "videoOwnerChannelTitle"});
    page.entries.push_back(std::move(r));
  }
  page.next_page_token = text_at(answer, {"nextPageToken"});
  return page;
}

Result<AccountPlaylistsPage> read_account_playlists(const Json& answer, Err fallback) {
  const Json* items = items_of(answer);
  if (items == nullptr) return fallback;
  AccountPlaylistsPage page;
  for (const auto& item : *items) {
    AccountPlaylist p;
    p.id = text_at(item, {"id"});
    if (p.id.empty()) continue;
    p.title = text_at(item, {"snippet", "title"});
    if (const auto cd = item.find("contentDetails"); cd != item.end() && cd->is_object()) {
      const auto n = cd->find("itemCount");
      if (n != cd->end() && n->is_number_integer()) p.item_count = n->get<long long>();
    }
    page.playlists.push_back(std::move(p));
  }
  page.next_page_token = text_at(answer, {"nextPageToken"});
  return page;
}

Err data_api_error(long status, std::string_view body, Err fallback) {
  std::string reason;
  const Json j = Json::parse(body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_object()) {
    const auto& e = j["error"];
    if (e.contains("errors") && e["errors"].is_array() && !e["errors"].empty())
      reason = text_at(e["errors"][0], {"reason"});
    if (reason.empty()) reason = text_at(e, {"status"});
  }
  if (reason == "quotaExceeded" || reason == "dailyLimitExceeded")
    return Err::youtube_quota_exceeded;
  if (reason == "rateLimitExceeded" || reason == "userRateLimitExceeded" || status == 429)
    return Err::youtube_rate_limited;
  if (reason == "accessNotConfigured" || reason == "SERVICE_DISABLED")
    return Err::youtube_api_not_enabled;
  if (reason == "keyInvalid" || reason == "keyExpired") return Err::youtube_not_configured;
  if (reason == "insufficientPermissions" || reason == "ACCESS_TOKEN_SCOPE_INSUFFICIENT")
    return Err::youtube_insufficient_permissions;
  if (reason == "youtubeSignupRequired" || reason == "channelNotFound")
    return Err::youtube_channel_required;
  if (reason == "playlistNotFound") return Err::youtube_playlist_empty;
  if (reason == "videoNotFound") return Err::youtube_video_not_found;
  if (status == 401 || reason == "authError") return Err::youtube_token_refresh_failed;
  return fallback;
}

}  // namespace pelorin::server::media
