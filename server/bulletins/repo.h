#pragma once
// The bulletins and their announcements in the database. The members the list
// and the unique date need are columns; every other member of the record is
// kept as one JSON object, so a member round-trips exactly as it was stored.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bulletins/announcements.h"
#include "core/json.h"
#include "store/sql.h"
#include "store/store.h"

namespace pelorin::server::bulletins {

struct BulletinRow {
  std::string id;
  std::string service_date;
  std::string status;
  std::string scripture_book;
  std::string scripture_reference;
  Json fields = Json::object();  // the other record members
  // The last pair of non-empty scripture values stored for this bulletin.
  std::string preferred_book;
  std::string preferred_reference;
  long long playlist_version = 0;
  std::string created_at;
  std::string created_by;
  std::string updated_at;
};

class BulletinsRepo {
 public:
  // List items (id, serviceDate, status, scriptureBook, scriptureReference,
  // updatedAt), latest service date first.
  static Json list(soci::session& sql, std::optional<long long> limit);
  static std::optional<BulletinRow> find(soci::session& sql, const std::string& id);
  // The row with its announcements, in one query.
  static std::optional<std::pair<BulletinRow, std::vector<Announcement>>> find_with_announcements(
      soci::session& sql, const std::string& id);
  // `updatedAt` and `playlistVersion` of the row alone: what tells a kept
  // answer is still the record's.
  static std::optional<std::pair<std::string, long long>> stamp(soci::session& sql,
                                                                const std::string& id);
  // Throws on a taken service date (a unique violation the caller maps).
  static void insert(soci::session& sql, const BulletinRow& row);
  static void update(soci::session& sql, const BulletinRow& row);
  static bool remove(soci::session& sql, const std::string& id);
  // Ids of the bulletins whose stored members mention `text` (a cheap
  // pre-filter; callers check the members themselves).
  static std::vector<std::string> ids_mentioning(soci::session& sql, const std::string& text);

  static std::vector<Announcement> announcements(soci::session& sql, const std::string& id);
  static void replace_announcements(soci::session& sql, const std::string& id,
                                    const std::vector<Announcement>& list);
};

}  // namespace pelorin::server::bulletins
