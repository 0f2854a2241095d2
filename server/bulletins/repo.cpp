#include "bulletins/repo.h"

namespace pelorin::server::bulletins {

namespace {

constexpr const char* kColumns =
    "id, service_date, status, scripture_book, scripture_reference, fields, preferred_book,"
    " preferred_reference, playlist_version, created_at, created_by, updated_at";

}  // namespace

Json BulletinsRepo::list(soci::session& sql, std::optional<long long> limit) {
  std::string query =
      "SELECT id, service_date, status, scripture_book, scripture_reference, updated_at"
      " FROM bulletins ORDER BY service_date DESC";
  if (limit) query += " LIMIT " + std::to_string(*limit);  // a number, never text from outside
  Json items = Json::array();
  soci::rowset<soci::row> rows = sql.prepare << query;
  for (const auto& r : rows) {
    items.push_back({{"id", r.get<std::string>(0)},
                     {"serviceDate", r.get<std::string>(1)},
                     {"status", r.get<std::string>(2)},
                     {"scriptureBook", r.get<std::string>(3)},
                     {"scriptureReference", r.get<std::string>(4)},
                     {"updatedAt", r.get<std::string>(5)}});
  }
  return items;
}

std::optional<BulletinRow> BulletinsRepo::find(soci::session& sql, const std::string& id) {
  BulletinRow b;
  std::string fields;
  long long playlist_version = 0;
  sql << "SELECT " << kColumns << " FROM bulletins WHERE id = :id", soci::use(id), soci::into(b.id),
      soci::into(b.service_date), soci::into(b.status), soci::into(b.scripture_book),
      soci::into(b.scripture_reference), soci::into(fields), soci::into(b.preferred_book),
      soci::into(b.preferred_reference), soci::into(playlist_version), soci::into(b.created_at),
      soci::into(b.created_by), soci::into(b.updated_at);
  if (!sql.got_data()) return std::nullopt;
  b.playlist_version = playlist_version;
  b.fields = Json::parse(fields, nullptr, false);
  if (!b.fields.is_object()) b.fields = Json::object();
  return b;
}

void BulletinsRepo::insert(soci::session& sql, const BulletinRow& b) {
  const std::string fields = dump(b.fields);
  sql << "INSERT INTO bulletins (" << kColumns
      << ") VALUES (:id, :date, :status, :book, :ref, :fields, :pbook, :pref, :pv, :created,"
         " :by, :updated)",
      soci::use(b.id), soci::use(b.service_date), soci::use(b.status), soci::use(b.scripture_book),
      soci::use(b.scripture_reference), soci::use(fields), soci::use(b.preferred_book),
      soci::use(b.preferred_reference), soci::use(b.playlist_version), soci::use(b.created_at),
      soci::use(b.created_by), soci::use(b.updated_at);
}

void BulletinsRepo::update(soci::session& sql, const BulletinRow& b) {
  const std::string fields = dump(b.fields);
  sql << "UPDATE bulletins SET service_date = :date, status = :status, scripture_book = :book,"
         " scripture_reference = :ref, fields = :fields, preferred_book = :pbook,"
         " preferred_reference = :pref, playlist_version = :pv, updated_at = :updated"
         " WHERE id = :id",
      soci::use(b.service_date), soci::use(b.status), soci::use(b.scripture_book),
      soci::use(b.scripture_reference), soci::use(fields), soci::use(b.preferred_book),
      soci::use(b.preferred_reference), soci::use(b.playlist_version), soci::use(b.updated_at),
      soci::use(b.id);
}

bool BulletinsRepo::remove(soci::session& sql, const std::string& id) {
  // Announcements go with the bulletin (foreign key cascade); said here too so
  // a connection without foreign keys enforced still leaves nothing behind.
  sql << "DELETE FROM bulletin_announcements WHERE bulletin_id = :id", soci::use(id);
  soci::statement st = (sql.prepare << "DELETE FROM bulletins WHERE id = :id", soci::use(id));
  st.execute(true);
  return st.get_affected_rows() > 0;
}

std::vector<std::string> BulletinsRepo::ids_mentioning(soci::session& sql,
                                                       const std::string& text) {
  std::vector<std::string> ids;
  // Escaped for LIKE; the pattern is bound, never spliced into the query.
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += "%";
  soci::rowset<std::string> rows =
      (sql.prepare << "SELECT id FROM bulletins WHERE fields LIKE :p ESCAPE '\\'",
       soci::use(pattern));
  for (const auto& id : rows) ids.push_back(id);
  return ids;
}

std::vector<Announcement> BulletinsRepo::announcements(soci::session& sql, const std::string& id) {
  std::vector<Announcement> list;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT id, category, title, body FROM bulletin_announcements"
                      " WHERE bulletin_id = :id ORDER BY sort_order",
       soci::use(id));
  for (const auto& r : rows) {
    list.push_back({r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2),
                    r.get<std::string>(3)});
  }
  return list;
}

void BulletinsRepo::replace_announcements(soci::session& sql, const std::string& id,
                                          const std::vector<Announcement>& list) {
  sql << "DELETE FROM bulletin_announcements WHERE bulletin_id = :id", soci::use(id);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& a = list[i];
    const int order = static_cast<int>(i);
    sql << "INSERT INTO bulletin_announcements (bulletin_id, id, sort_order, category, title, body)"
           " VALUES (:b, :id, :o, :c, :t, :body)",
        soci::use(id), soci::use(a.id), soci::use(order), soci::use(a.category), soci::use(a.title),
        soci::use(a.body);
  }
}

}  // namespace pelorin::server::bulletins
