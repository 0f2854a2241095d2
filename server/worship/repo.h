#pragma once
// Every SQL statement of the worship playlists and their invitations.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "store/sql.h"

namespace pelorin::server::worship {

struct PlaylistRow {
  std::string id;
  std::string bulletin_id;
  std::string title;
};

struct ItemRow {
  std::string id;
  std::string playlist_id;
  long long position = 0;
  std::string video_id;
  std::string youtube_url;
  std::string title;
  Json play_clips;  // array or null
  std::string added_by;
  std::string created_at;
};

struct InvitationRow {
  std::string id;
  std::string playlist_id;
  std::string bulletin_id;
  long long expires_at_ms = 0;
};

struct WorshipRepo {
  static std::optional<PlaylistRow> playlist_of(soci::session& sql, const std::string& bulletin_id);
  static void insert_playlist(soci::session& sql, const PlaylistRow& p, const std::string& now);
  static std::vector<ItemRow> items(soci::session& sql, const std::string& playlist_id);
  static void insert_item(soci::session& sql, const ItemRow& item);
  static void set_position(soci::session& sql, const std::string& item_id, long long position);
  static void set_clips(soci::session& sql, const std::string& item_id, const Json& clips);
  static bool remove_item(soci::session& sql, const std::string& playlist_id,
                          const std::string& item_id);

  // The live invitation of a playlist (expiring after `now_ms`), if any.
  static std::optional<InvitationRow> live_invitation(soci::session& sql,
                                                      const std::string& playlist_id,
                                                      long long now_ms);
  static std::optional<InvitationRow> invitation(soci::session& sql, const std::string& id);
  static void insert_invitation(soci::session& sql, const InvitationRow& row,
                                const std::string& created_by, long long now_ms);
};

}  // namespace pelorin::server::worship
