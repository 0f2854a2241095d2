#include "bulletins/repo.h"

namespace pelorin::server::bulletins {

namespace {

constexpr const char* kColumns =
    "id, service_date, status, scripture_book, scripture_reference, fields, preferred_book,"
    " preferred_reference, playlist_version, created_at, created_by, updated_at";

// The columns above, as found in a row of the same order.
void read_row(const soci::row& r, BulletinRow& b) {
  b.id = r.get<std::string>(0);
  b.service_date = r.get<std::string>(1);
  b.status = r.get<std::string>(2);
  b.scripture_book = r.get<std::string>(3);
  b.scripture_reference = r.get<std::string>(4);
  b.fields = Json::parse(r.get<std::string>(5), nullptr, false);
  if (!b.fields.is_object()) b.fields = Json::object();
  b.preferred_book = r.get<std::string>(6);
  b.preferred_reference = r.get<std::string>(7);
  // BIGINT comes back as a different number type on the two engines.
  switch (r.get_properties(8).get_data_type()) {
    case soci::dt_integer:
      b.playlist_version = r.get<int>(8);
      break;
    case soci::dt_long_long:
      b.playlist_version = r.get<long long>(8);
      break;
    default:
      b.playlist_version = std::stoll(r.get<std::string>(8));
  }
  b.created_at = r.get<std::string>(9);
  b.created_by = r.get<std::string>(10);
  b.updated_at = r.get<std::string>(11);
}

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

std::optional<std::pair<BulletinRow, std::vector<Announcement>>>
BulletinsRepo::find_with_announcements(soci::session& sql, const std::string& id) {
  std::optional<std::pair<BulletinRow, std::vector<Announcement>>> found;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT b.id, b.service_date, b.status, b.scripture_book,"
                      " b.scripture_reference, b.fields, b.preferred_book, b.preferred_reference,"
                      " b.playlist_version, b.created_at, b.created_by, b.updated_at,"
                      " a.id, a.category, a.title, a.body"
                      " FROM bulletins b LEFT JOIN bulletin_announcements a ON a.bulletin_id = b.id"
                      " WHERE b.id = :id ORDER BY a.sort_order",
       soci::use(id));
  for (const auto& r : rows) {
    if (!found) {
      found.emplace();
      read_row(r, found->first);
    }
    if (r.get_indicator(12) == soci::i_null) continue;  // no announcements
    found->second.push_back({r.get<std::string>(12), r.get<std::string>(13), r.get<std::string>(14),
                             r.get<std::string>(15)});
  }
  return found;
}

std::optional<std::pair<std::string, long long>> BulletinsRepo::stamp(soci::session& sql,
                                                                      const std::string& id) {
  std::string updated_at;
  long long playlist_version = 0;
  sql << "SELECT updated_at, playlist_version FROM bulletins WHERE id = :id", soci::use(id),
      soci::into(updated_at), soci::into(playlist_version);
  if (!sql.got_data()) return std::nullopt;
  return std::pair{updated_at, playlist_version};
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
