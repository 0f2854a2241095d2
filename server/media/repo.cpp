#include "media/repo.h"

namespace pelorin::server::media {
namespace {

// Aggregates come back as different number types on the two engines.
long long whole(const soci::row& r, std::size_t i) {
  switch (r.get_properties(i).get_data_type()) {
    case soci::dt_integer:
      return r.get<int>(i);
    case soci::dt_long_long:
      return r.get<long long>(i);
    case soci::dt_unsigned_long_long:
      return static_cast<long long>(r.get<unsigned long long>(i));
    case soci::dt_double:
      return static_cast<long long>(r.get<double>(i));
    default:
      return std::stoll(r.get<std::string>(i));
  }
}

}  // namespace

std::vector<VideoDetails> MediaRepo::details(soci::session& sql,
                                             const std::vector<std::string>& ids) {
  std::vector<VideoDetails> out;
  for (const auto& id : ids) {
    VideoDetails d;
    sql << "SELECT video_id, title, channel_title, duration_s FROM video_details"
           " WHERE video_id = :id",
        soci::use(id), soci::into(d.video_id), soci::into(d.title), soci::into(d.channel_title),
        soci::into(d.duration_s);
    if (sql.got_data()) out.push_back(std::move(d));
  }
  return out;
}

void MediaRepo::save_details(soci::session& sql, const VideoDetails& d, long long now_ms) {
  sql << "INSERT INTO video_details (video_id, title, channel_title, duration_s, fetched_at_ms)"
         " VALUES (:id, :title, :channel, :duration, :now)"
         " ON CONFLICT (video_id) DO UPDATE SET title = excluded.title,"
         " channel_title = excluded.channel_title, duration_s = excluded.duration_s,"
         " fetched_at_ms = excluded.fetched_at_ms",
      soci::use(d.video_id), soci::use(d.title), soci::use(d.channel_title),
      soci::use(d.duration_s), soci::use(now_ms);
}

bool MediaRepo::spend_quota(soci::session& sql, const std::string& day, long long units,
                            long long budget) {
  sql << "INSERT INTO video_quota (day, units) VALUES (:day, 0) ON CONFLICT (day) DO NOTHING",
      soci::use(day);
  soci::statement st = (sql.prepare << "UPDATE video_quota SET units = units + :u"
                                       " WHERE day = :day AND units + :u2 <= :budget",
                        soci::use(units), soci::use(day), soci::use(units), soci::use(budget));
  st.execute(true);
  return st.get_affected_rows() > 0;
}

void MediaRepo::exhaust_quota(soci::session& sql, const std::string& day, long long budget) {
  sql << "INSERT INTO video_quota (day, units) VALUES (:day, :b)"
         " ON CONFLICT (day) DO UPDATE SET units = excluded.units",
      soci::use(day), soci::use(budget);
}

void MediaRepo::return_quota(soci::session& sql, const std::string& day, long long units) {
  sql << "UPDATE video_quota SET units = CASE WHEN units > :u THEN units - :u2 ELSE 0 END"
         " WHERE day = :day",
      soci::use(units), soci::use(units), soci::use(day);
}

void MediaRepo::log_search(soci::session& sql, const std::string& user_id, const std::string& query,
                           long long now_ms) {
  sql << "INSERT INTO video_searches (user_id, query, created_at_ms) VALUES (:u, :q, :now)",
      soci::use(user_id), soci::use(query), soci::use(now_ms);
}

std::vector<std::string> MediaRepo::searches_since(soci::session& sql, long long since_ms) {
  std::vector<std::string> out;
  soci::rowset<std::string> rows =
      (sql.prepare << "SELECT query FROM video_searches WHERE created_at_ms >= :s",
       soci::use(since_ms));
  for (const auto& q : rows) out.push_back(q);
  return out;
}

void MediaRepo::log_addition(soci::session& sql, const VideoResult& v, long long now_ms) {
  sql << "INSERT INTO video_additions (video_id, title, channel_title, added_at_ms)"
         " VALUES (:id, :title, :channel, :now)",
      soci::use(v.video_id), soci::use(v.title), soci::use(v.channel_title), soci::use(now_ms);
}

std::vector<AdditionCount> MediaRepo::additions_since(soci::session& sql, long long since_ms) {
  std::vector<AdditionCount> out;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT video_id, MAX(title), MAX(channel_title), COUNT(*), MAX(added_at_ms)"
                      " FROM video_additions WHERE added_at_ms >= :s GROUP BY video_id",
       soci::use(since_ms));
  for (const auto& r : rows) {
    AdditionCount a;
    a.video.video_id = r.get<std::string>(0);
    a.video.title = r.get<std::string>(1);
    a.video.channel_title = r.get<std::string>(2);
    a.count = whole(r, 3);
    a.last_ms = whole(r, 4);
    out.push_back(std::move(a));
  }
  return out;
}

void MediaRepo::forget_user(soci::session& sql, const std::string& user_id) {
  sql << "DELETE FROM video_searches WHERE user_id = :u", soci::use(user_id);
  sql << "DELETE FROM video_accounts WHERE user_id = :u", soci::use(user_id);
  sql << "DELETE FROM video_oauth_states WHERE user_id = :u", soci::use(user_id);
}

std::optional<AudioRow> MediaRepo::audio(soci::session& sql, const std::string& video_id) {
  AudioRow a;
  sql << "SELECT video_id, status, blob_id, title, error, updated_at_ms, run_id, deadline_ms"
         " FROM video_audio WHERE video_id = :id",
      soci::use(video_id), soci::into(a.video_id), soci::into(a.status), soci::into(a.blob_id),
      soci::into(a.title), soci::into(a.error), soci::into(a.updated_at_ms), soci::into(a.run_id),
      soci::into(a.deadline_ms);
  if (!sql.got_data()) return std::nullopt;
  return a;
}

void MediaRepo::save_audio(soci::session& sql, const AudioRow& a) {
  sql << "INSERT INTO video_audio (video_id, status, blob_id, title, error, updated_at_ms,"
         " run_id, deadline_ms) VALUES (:id, :status, :blob, :title, :error, :now, :run, :deadline)"
         " ON CONFLICT (video_id) DO UPDATE SET status = excluded.status,"
         " blob_id = excluded.blob_id, title = excluded.title, error = excluded.error,"
         " updated_at_ms = excluded.updated_at_ms, run_id = excluded.run_id,"
         " deadline_ms = excluded.deadline_ms",
      soci::use(a.video_id), soci::use(a.status), soci::use(a.blob_id), soci::use(a.title),
      soci::use(a.error), soci::use(a.updated_at_ms), soci::use(a.run_id), soci::use(a.deadline_ms);
}

void MediaRepo::save_audio_of_run(soci::session& sql, const AudioRow& a) {
  sql << "UPDATE video_audio SET status = :status, blob_id = :blob, error = :error,"
         " updated_at_ms = :now, deadline_ms = :deadline WHERE video_id = :id AND run_id = :run",
      soci::use(a.status), soci::use(a.blob_id), soci::use(a.error), soci::use(a.updated_at_ms),
      soci::use(a.deadline_ms), soci::use(a.video_id), soci::use(a.run_id);
}

std::optional<std::string> MediaRepo::captions(soci::session& sql, const std::string& video_id,
                                               const std::string& lang) {
  std::string cues;
  sql << "SELECT cues FROM video_captions WHERE video_id = :id AND lang = :lang",
      soci::use(video_id), soci::use(lang), soci::into(cues);
  if (!sql.got_data()) return std::nullopt;
  return cues;
}

void MediaRepo::save_captions(soci::session& sql, const std::string& video_id,
                              const std::string& lang, const std::string& cues, long long now_ms) {
  sql << "INSERT INTO video_captions (video_id, lang, cues, fetched_at_ms)"
         " VALUES (:id, :lang, :cues, :now)"
         " ON CONFLICT (video_id, lang) DO UPDATE SET cues = excluded.cues,"
         " fetched_at_ms = excluded.fetched_at_ms",
      soci::use(video_id), soci::use(lang), soci::use(cues), soci::use(now_ms);
}

std::optional<AccountRow> MediaRepo::account(soci::session& sql, const std::string& user_id) {
  AccountRow a;
  sql << "SELECT user_id, access_token, refresh_token, expires_at_ms FROM video_accounts"
         " WHERE user_id = :u",
      soci::use(user_id), soci::into(a.user_id), soci::into(a.access_token),
      soci::into(a.refresh_token), soci::into(a.expires_at_ms);
  if (!sql.got_data()) return std::nullopt;
  return a;
}

void MediaRepo::save_account(soci::session& sql, const AccountRow& a) {
  sql << "INSERT INTO video_accounts (user_id, access_token, refresh_token, expires_at_ms)"
         " VALUES (:u, :a, :r, :e)"
         " ON CONFLICT (user_id) DO UPDATE SET access_token = excluded.access_token,"
         " refresh_token = excluded.refresh_token, expires_at_ms = excluded.expires_at_ms",
      soci::use(a.user_id), soci::use(a.access_token), soci::use(a.refresh_token),
      soci::use(a.expires_at_ms);
}

void MediaRepo::remove_account(soci::session& sql, const std::string& user_id) {
  sql << "DELETE FROM video_accounts WHERE user_id = :u", soci::use(user_id);
}

void MediaRepo::save_state(soci::session& sql, const std::string& state_hash,
                           const OAuthStateRow& s) {
  sql << "INSERT INTO video_oauth_states (state_hash, user_id, return_url, return_hash,"
         " return_playlist_id, expires_at_ms) VALUES (:h, :u, :url, :hash, :pl, :e)",
      soci::use(state_hash), soci::use(s.user_id), soci::use(s.return_url),
      soci::use(s.return_hash), soci::use(s.return_playlist_id), soci::use(s.expires_at_ms);
}

std::optional<OAuthStateRow> MediaRepo::take_state(soci::session& sql,
                                                   const std::string& state_hash) {
  OAuthStateRow s;
  sql << "SELECT user_id, return_url, return_hash, return_playlist_id, expires_at_ms"
         " FROM video_oauth_states WHERE state_hash = :h",
      soci::use(state_hash), soci::into(s.user_id), soci::into(s.return_url),
      soci::into(s.return_hash), soci::into(s.return_playlist_id), soci::into(s.expires_at_ms);
  if (!sql.got_data()) return std::nullopt;
  sql << "DELETE FROM video_oauth_states WHERE state_hash = :h", soci::use(state_hash);
  return s;
}

}  // namespace pelorin::server::media
