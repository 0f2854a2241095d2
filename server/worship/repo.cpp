#include "worship/repo.h"

namespace pelorin::server::worship {

std::optional<PlaylistRow> WorshipRepo::playlist_of(soci::session& sql,
                                                    const std::string& bulletin_id) {
  PlaylistRow p;
  sql << "SELECT id, bulletin_id, title FROM worship_playlists WHERE bulletin_id = :b",
      soci::use(bulletin_id), soci::into(p.id), soci::into(p.bulletin_id), soci::into(p.title);
  if (!sql.got_data()) return std::nullopt;
  return p;
}

void WorshipRepo::insert_playlist(soci::session& sql, const PlaylistRow& p,
                                  const std::string& now) {
  sql << "INSERT INTO worship_playlists (id, bulletin_id, title, created_at)"
         " VALUES (:id, :b, :title, :now)",
      soci::use(p.id), soci::use(p.bulletin_id), soci::use(p.title), soci::use(now);
}

std::vector<ItemRow> WorshipRepo::items(soci::session& sql, const std::string& playlist_id) {
  std::vector<ItemRow> out;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT id, video_id, youtube_url, title, play_clips, added_by, created_at"
                      " FROM worship_items WHERE playlist_id = :p ORDER BY position, created_at",
       soci::use(playlist_id));
  long long position = 0;
  for (const auto& r : rows) {
    ItemRow i;
    i.id = r.get<std::string>(0);
    i.playlist_id = playlist_id;
    i.position = position++;
    i.video_id = r.get<std::string>(1);
    i.youtube_url = r.get<std::string>(2);
    i.title = r.get<std::string>(3);
    i.play_clips = Json::parse(r.get<std::string>(4), nullptr, false);
    if (!i.play_clips.is_array()) i.play_clips = nullptr;
    i.added_by = r.get<std::string>(5);
    i.created_at = r.get<std::string>(6);
    out.push_back(std::move(i));
  }
  return out;
}

void WorshipRepo::insert_item(soci::session& sql, const ItemRow& i) {
  const std::string clips = dump(i.play_clips);
  sql << "INSERT INTO worship_items (id, playlist_id, position, video_id, youtube_url, title,"
         " play_clips, added_by, created_at)"
         " VALUES (:id, :p, :pos, :v, :url, :title, :clips, :by, :at)",
      soci::use(i.id), soci::use(i.playlist_id), soci::use(i.position), soci::use(i.video_id),
      soci::use(i.youtube_url), soci::use(i.title), soci::use(clips), soci::use(i.added_by),
      soci::use(i.created_at);
}

void WorshipRepo::set_position(soci::session& sql, const std::string& item_id, long long position) {
  sql << "UPDATE worship_items SET position = :pos WHERE id = :id", soci::use(position),
      soci::use(item_id);
}

void WorshipRepo::set_clips(soci::session& sql, const std::string& item_id, const Json& clips) {
  const std::string text = dump(clips);
  sql << "UPDATE worship_items SET play_clips = :c WHERE id = :id", soci::use(text),
      soci::use(item_id);
}

bool WorshipRepo::remove_item(soci::session& sql, const std::string& playlist_id,
                              const std::string& item_id) {
  soci::statement st =
      (sql.prepare << "DELETE FROM worship_items WHERE id = :id AND playlist_id = :p",
       soci::use(item_id), soci::use(playlist_id));
  st.execute(true);
  return st.get_affected_rows() > 0;
}

std::optional<InvitationRow> WorshipRepo::live_invitation(soci::session& sql,
                                                          const std::string& playlist_id,
                                                          long long now_ms) {
  InvitationRow r;
  sql << "SELECT id, playlist_id, bulletin_id, expires_at_ms FROM worship_invitations"
         " WHERE playlist_id = :p AND expires_at_ms > :now ORDER BY expires_at_ms DESC LIMIT 1",
      soci::use(playlist_id), soci::use(now_ms), soci::into(r.id), soci::into(r.playlist_id),
      soci::into(r.bulletin_id), soci::into(r.expires_at_ms);
  if (!sql.got_data()) return std::nullopt;
  return r;
}

std::optional<InvitationRow> WorshipRepo::invitation(soci::session& sql, const std::string& id) {
  InvitationRow r;
  sql << "SELECT id, playlist_id, bulletin_id, expires_at_ms FROM worship_invitations"
         " WHERE id = :id",
      soci::use(id), soci::into(r.id), soci::into(r.playlist_id), soci::into(r.bulletin_id),
      soci::into(r.expires_at_ms);
  if (!sql.got_data()) return std::nullopt;
  return r;
}

void WorshipRepo::insert_invitation(soci::session& sql, const InvitationRow& r,
                                    const std::string& created_by, long long now_ms) {
  sql << "INSERT INTO worship_invitations (id, playlist_id, bulletin_id, created_by,"
         " created_at_ms, expires_at_ms) VALUES (:id, :p, :b, :by, :now, :exp)",
      soci::use(r.id), soci::use(r.playlist_id), soci::use(r.bulletin_id), soci::use(created_by),
      soci::use(now_ms), soci::use(r.expires_at_ms);
}

}  // namespace pelorin::server::worship
