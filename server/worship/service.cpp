#include "worship/service.h"

#include <set>

#include "bulletins/service.h"
#include "core/crypto.h"
#include "media/links.h"
#include "worship/clips.h"

namespace pelorin::server::worship {
namespace {

constexpr std::size_t kMaxTitle = 300;
constexpr std::size_t kMaxItems = 500;
constexpr int kInviteMailsPerHour = 20;
constexpr long long kDayMs = 24LL * 3600 * 1000;
constexpr const char* kTokenPurpose = "worship-invite:";

std::string watch_url(const std::string& video_id) {
  return "https://www.youtube.com/watch?v=" + video_id;
}

Json item_json(const ItemRow& i) {
  return {{"id", i.id},           {"youtubeVideoId", i.video_id}, {"youtubeUrl", i.youtube_url},
          {"title", i.title},     {"playClips", i.play_clips},    {"playStartSec", nullptr},
          {"playEndSec", nullptr}};
}

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return clean_text(s);  // a cut may split a character
}

// Midnight (UTC) of a YYYY-MM-DD date, in ms.
long long day_start_ms(const std::string& date) {
  if (date.size() != 10) return 0;
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)),
            d = std::stoi(date.substr(8, 2));
  // Days from the civil date (proleptic Gregorian).
  const int yy = y - (m <= 2 ? 1 : 0);
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return (static_cast<long long>(era) * 146097 + doe - 719468) * kDayMs;
}

}  // namespace

std::string playlist_title(const std::string& service_date) {
  return service_date + " 敬拜詩歌";
}

WorshipService::WorshipService(store::Store& store, bulletins::BulletinService& bulletins,
                               media::MediaService& media, Mailer& mailer,
                               std::function<std::vector<Member>()> members,
                               const media::SecretBox& secrets, std::string link_origin,
                               Clock clock)
    : store_(store),
      bulletins_(bulletins),
      media_(media),
      mailer_(mailer),
      members_(std::move(members)),
      secrets_(secrets),
      link_origin_(std::move(link_origin)),
      clock_(clock),
      invite_limit_(clock, 3600LL * 1000) {}

Result<Json> WorshipService::answer(const std::string& bulletin_id,
                                    const std::optional<PlaylistRow>& known) {
  auto record = bulletins_.get(bulletin_id);
  if (!record) return record.error();
  Json out;
  out["bulletin"] = {{"id", bulletin_id},
                     {"serviceDate", record->value("serviceDate", "")},
                     {"serviceTime", record->value("serviceTime", "")}};
  out["items"] = Json::array();
  out["playlist"] = nullptr;
  store_.read([&](soci::session& sql) {
    const auto playlist = known ? known : WorshipRepo::playlist_of(sql, bulletin_id);
    if (!playlist) return;
    out["playlist"] = {{"id", playlist->id}, {"title", playlist->title}};
    for (const auto& i : WorshipRepo::items(sql, playlist->id))
      out["items"].push_back(item_json(i));
  });
  return out;
}

void WorshipService::changed(const std::string& bulletin_id) {
  (void)bulletins_.playlist_changed(bulletin_id);  // deleted meanwhile: nobody to tell
}

Result<Json> WorshipService::read(const std::string& bulletin_id) {
  return answer(bulletin_id, std::nullopt);
}

Result<PlaylistRow> WorshipService::ensure_playlist(const std::string& bulletin_id, bool& created) {
  auto record = bulletins_.get(bulletin_id);
  if (!record) return record.error();
  created = false;
  const auto row = store_.write([&](soci::session& sql) {
    store_.lock(sql, "worship:" + bulletin_id);
    if (auto p = WorshipRepo::playlist_of(sql, bulletin_id)) return *p;
    PlaylistRow p{uuid_v4(), bulletin_id, playlist_title(record->value("serviceDate", ""))};
    WorshipRepo::insert_playlist(sql, p, iso_ms(clock_()));
    created = true;
    return p;
  });
  if (created) {
    // The record names its playlist; that is a change of the record.
    (void)bulletins_.update(bulletin_id, Json{{"servicePlaylistId", row.id}},
                            bulletins::Writer::service);
  }
  return row;
}

Result<Json> WorshipService::open(const std::string& bulletin_id) {
  bool created = false;
  auto playlist = ensure_playlist(bulletin_id, created);
  if (!playlist) return playlist.error();
  if (created) changed(bulletin_id);
  return answer(bulletin_id, *playlist);
}

Result<Json> WorshipService::add(const std::string& bulletin_id, const Json& body,
                                 const std::string& added_by) {
  if (!bulletins_.get(bulletin_id)) return Err::not_found;
  std::vector<media::VideoResult> videos;
  if (const auto it = body.find("items"); it != body.end() && !it->is_null()) {
    if (!it->is_array()) return Err::invalid_request;
    if (it->empty()) return Err::url_required;
    for (const auto& entry : *it) {
      if (!entry.is_object()) return Err::invalid_video_id;
      const auto id = string_member(entry, "videoId");
      const auto title = string_member(entry, "title");
      if (!id.ok || !id.value || !media::is_video_id(*id.value)) return Err::invalid_video_id;
      if (!title.ok) return Err::invalid_request;
      videos.push_back({*id.value, cut(trim(title.value.value_or("")), kMaxTitle), "", ""});
    }
  } else {
    const auto url = string_member(body, "url");
    if (!url.ok) return Err::invalid_request;
    const std::string text = trim(url.value.value_or(""));
    if (text.empty()) return Err::url_required;
    const auto link = media::parse_link(text);
    if (!link) return Err::invalid_youtube_url;
    if (link->kind == media::VideoLink::Kind::playlist) {
      auto list = media_.playlist_videos(link->id);
      if (!list) return list.error();
      if (list->empty()) return Err::youtube_playlist_empty;
      videos = std::move(*list);
    } else {
      videos.push_back({link->id, "", "", ""});
    }
  }
  // Titles the caller did not give come from the video service.
  std::vector<std::string> untitled;
  for (const auto& v : videos) {
    if (v.title.empty()) untitled.push_back(v.video_id);
  }
  // Without a video-service key a song can still be added by its link: its id stands in as
  // the title, which the song leaders can edit.
  if (!untitled.empty()) {
    auto details = media_.details(untitled);
    if (!details && details.error() == Err::youtube_not_configured)
      details = std::vector<media::VideoDetails>{};
    if (!details) return details.error();
    for (auto& v : videos) {
      if (!v.title.empty()) continue;
      for (const auto& d : *details) {
        if (d.video_id == v.video_id) {
          v.title = cut(d.title, kMaxTitle);
          v.channel_title = d.channel_title;
        }
      }
    }
    // A single link to a video the service does not know (when it could be asked).
    if (videos.size() == 1 && details->empty() && media_.upstream().configured())
      return Err::youtube_video_not_found;
  }
  for (auto& v : videos) {
    if (v.title.empty()) v.title = v.video_id;
  }
  return add_videos(bulletin_id, std::move(videos), 0, added_by);
}

Result<Json> WorshipService::import_account_playlist(const std::string& bulletin_id,
                                                     const Json& body, const std::string& user_id) {
  if (!bulletins_.get(bulletin_id)) return Err::not_found;
  const auto id = string_member(body, "youtubePlaylistId");
  if (!id.ok || !id.value || !media::is_playlist_id(trim(*id.value))) return Err::invalid_request;
  if (user_id.empty()) return Err::youtube_not_connected;  // an API key has no account
  auto list = media_.account_playlist_videos(user_id, trim(*id.value));
  if (!list) return list.error();
  if (list->empty()) return Err::youtube_playlist_empty;
  for (auto& v : *list) v.title = cut(v.title.empty() ? v.video_id : v.title, kMaxTitle);
  return add_videos(bulletin_id, std::move(*list), 0, user_id);
}

Result<Json> WorshipService::add_videos(const std::string& bulletin_id,
                                        std::vector<media::VideoResult> videos,
                                        std::size_t skipped_before, const std::string& added_by) {
  bool created = false;
  auto playlist = ensure_playlist(bulletin_id, created);
  if (!playlist) return playlist.error();
  std::vector<media::VideoResult> added;
  std::size_t skipped = skipped_before;
  store_.write([&](soci::session& sql) {
    store_.lock(sql, "worship:" + bulletin_id);
    const auto items = WorshipRepo::items(sql, playlist->id);
    std::set<std::string> present;
    for (const auto& i : items) present.insert(i.video_id);
    long long position = static_cast<long long>(items.size());
    const auto now = iso_ms(clock_());
    for (auto& v : videos) {
      // Already in the list (or twice in what was sent): skipped, counted.
      if (!present.insert(v.video_id).second || present.size() > kMaxItems) {
        ++skipped;
        continue;
      }
      WorshipRepo::insert_item(
          sql, ItemRow{uuid_v4(), playlist->id, position++, v.video_id, watch_url(v.video_id),
                       v.title, nullptr, added_by, now});
      added.push_back(v);
    }
  });
  // Creating the list and filling it is one change: one version, one event.
  if (created || !added.empty()) changed(bulletin_id);
  media_.note_added(added);
  auto out = answer(bulletin_id, *playlist);
  if (!out) return out;
  (*out)["addedCount"] = added.size();
  (*out)["skippedCount"] = skipped;
  return out;
}

Result<Json> WorshipService::reorder(const std::string& bulletin_id, const Json& body) {
  if (!bulletins_.get(bulletin_id)) return Err::not_found;
  const auto ids = body.find("itemIds");
  if (ids == body.end() || !ids->is_array()) return Err::invalid_order;
  std::vector<std::string> order;
  for (const auto& id : *ids) {
    if (!id.is_string()) return Err::invalid_order;
    order.push_back(id.get<std::string>());
  }
  std::optional<PlaylistRow> playlist;
  bool moved = false;
  const Status st = store_.write([&](soci::session& sql) -> Status {
    store_.lock(sql, "worship:" + bulletin_id);
    playlist = WorshipRepo::playlist_of(sql, bulletin_id);
    const auto items = playlist ? WorshipRepo::items(sql, playlist->id) : std::vector<ItemRow>{};
    // Exactly the ids of the list, each once: anything else would lose or
    // duplicate songs, so it is refused rather than guessed at.
    std::set<std::string> current, sent(order.begin(), order.end());
    for (const auto& i : items) current.insert(i.id);
    if (sent.size() != order.size() || sent != current) return Err::invalid_order;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (items[k].id == order[k]) continue;
      moved = true;
    }
    for (std::size_t k = 0; moved && k < order.size(); ++k)
      WorshipRepo::set_position(sql, order[k], static_cast<long long>(k));
    return pelorin::server::ok();
  });
  if (!st) return st.error();
  if (moved) changed(bulletin_id);
  return answer(bulletin_id, playlist);
}

Result<Json> WorshipService::set_clips(const std::string& bulletin_id, const std::string& item_id,
                                       const Json& body) {
  if (!bulletins_.get(bulletin_id)) return Err::not_found;
  const auto clips_in = body.find("playClips");
  if (clips_in == body.end()) return Err::play_clips_invalid;
  std::optional<PlaylistRow> playlist;
  std::optional<ItemRow> item;
  store_.read([&](soci::session& sql) {
    playlist = WorshipRepo::playlist_of(sql, bulletin_id);
    if (!playlist) return;
    for (auto& i : WorshipRepo::items(sql, playlist->id)) {
      if (i.id == item_id) item = std::move(i);
    }
  });
  if (!item) return Err::not_found;
  auto clips = normalise_clips(*clips_in, media_.known_duration(item->video_id));
  if (!clips) return clips.error();
  store_.write([&](soci::session& sql) {
    store_.lock(sql, "worship:" + bulletin_id);
    WorshipRepo::set_clips(sql, item_id, *clips);
  });
  changed(bulletin_id);
  return answer(bulletin_id, playlist);
}

Status WorshipService::remove(const std::string& bulletin_id, const std::string& item_id) {
  const bool removed = store_.write([&](soci::session& sql) {
    store_.lock(sql, "worship:" + bulletin_id);
    const auto playlist = WorshipRepo::playlist_of(sql, bulletin_id);
    return playlist && WorshipRepo::remove_item(sql, playlist->id, item_id);
  });
  if (!removed) return Err::not_found;
  changed(bulletin_id);
  return pelorin::server::ok();
}

// --- invitations -------------------------------------------------------------

std::string WorshipService::token_for(const InvitationRow& row) const {
  return row.id + "." + secrets_.sign(kTokenPurpose + row.id);
}

Result<std::string> WorshipService::bulletin_of_token(const std::string& token) {
  const auto dot = token.find('.');
  if (dot == std::string::npos || dot == 0 ||
      !secrets_.verify(kTokenPurpose + token.substr(0, dot), token.substr(dot + 1)))
    return Err::invalid_invite_token;
  const auto row = store_.read(
      [&](soci::session& sql) { return WorshipRepo::invitation(sql, token.substr(0, dot)); });
  if (!row || row->expires_at_ms <= clock_()) return Err::invalid_invite_token;
  // The playlist must still belong to the bulletin (a deleted bulletin takes it along).
  const auto playlist = store_.read(
      [&](soci::session& sql) { return WorshipRepo::playlist_of(sql, row->bulletin_id); });
  if (!playlist || playlist->id != row->playlist_id || !bulletins_.get(row->bulletin_id))
    return Err::invalid_invite_token;
  return row->bulletin_id;
}

Result<Json> WorshipService::invite(const std::string& bulletin_id, const Json& body,
                                    const Caller& caller) {
  const auto ids_in = body.find("userIds");
  if (ids_in != body.end() && !ids_in->is_array() && !ids_in->is_null())
    return Err::invalid_request;
  auto record = bulletins_.get(bulletin_id);
  if (!record) return record.error();
  bool created = false;
  auto playlist = ensure_playlist(bulletin_id, created);
  if (!playlist) return playlist.error();
  if (created) changed(bulletin_id);
  const std::string date = record->value("serviceDate", "");
  // Valid until seven days after the service (through that whole day, UTC).
  const long long expires = day_start_ms(date) + 8 * kDayMs;
  const auto row = store_.write([&](soci::session& sql) {
    store_.lock(sql, "worship:" + bulletin_id);
    if (auto live = WorshipRepo::live_invitation(sql, playlist->id, clock_())) return *live;
    InvitationRow r{uuid_v4(), playlist->id, bulletin_id, expires};
    WorshipRepo::insert_invitation(sql, r, caller.user_id, clock_());
    return r;
  });
  const std::string url = link_origin_ + "/invite/worship-songs?invite=" + token_for(row);

  std::set<std::string> wanted;
  if (ids_in != body.end() && ids_in->is_array()) {
    for (const auto& id : *ids_in) {
      if (id.is_string()) wanted.insert(id.get<std::string>());
    }
  }
  int emailed = 0;
  std::optional<Err> mail_error;
  for (const auto& m : members_()) {
    if (wanted.count(m.id) == 0 || m.email.empty()) continue;
    if (!invite_limit_.allow(
            "worship-invite:" + (caller.user_id.empty() ? caller.email : caller.user_id),
            kInviteMailsPerHour)) {
      mail_error = Err::rate_limit_exceeded;
      break;
    }
    Mail mail;
    mail.to = m.email;
    mail.subject = "Worship songs for " + date + " / " + date + " 敬拜詩歌";
    mail.text = "Hello " + (m.display_name.empty() ? m.email : m.display_name) +
                ",\n\nyou are invited to choose the worship songs for the service on " + date +
                ". Open this link to search, paste links, reorder, remove songs or edit their "
                "clips; no sign-in is needed:\n\n" +
                url + "\n\n您受邀為 " + date +
                " 的主日崇拜選擇敬拜詩歌。打開上面的連結即可搜尋、"
                "貼上連結、排序、刪除或剪輯詩歌，無需登入。\n";
    if (const auto st = mailer_.send(mail); !st) {
      mail_error = st.error();
      continue;
    }
    ++emailed;
  }
  Json out{{"inviteUrl", url}, {"playlist", {{"id", playlist->id}}}, {"emailedCount", emailed}};
  if (mail_error) out["emailError"] = std::string(error_code(*mail_error));
  return out;
}

Json WorshipService::team_members() {
  Json list = Json::array();
  for (const auto& m : members_())
    list.push_back({{"id", m.id}, {"displayName", m.display_name}, {"email", m.email}});
  return Json{{"members", list}};
}

}  // namespace pelorin::server::worship
