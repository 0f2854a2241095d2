#include "rotation/repo.h"

namespace pelorin::server::rotation {

std::vector<Schedule> RotationRepo::schedules(soci::session& sql) {
  std::vector<Schedule> out;
  soci::rowset<std::string> rows =
      (sql.prepare << "SELECT body FROM rotation_schedules ORDER BY year, start_month");
  for (const auto& body : rows) {
    const auto j = Json::parse(body, nullptr, false);
    if (j.is_object()) out.push_back(schedule_from_json(j));
  }
  return out;
}

void RotationRepo::put_schedules(soci::session& sql, const std::vector<Schedule>& list) {
  for (const auto& s : list) {
    const std::string body = dump(to_json(s));
    sql << "INSERT INTO rotation_schedules (year, start_month, body) VALUES (:y, :m, :b)"
           " ON CONFLICT (year, start_month) DO UPDATE SET body = excluded.body",
        soci::use(s.year), soci::use(s.start_month), soci::use(body);
  }
}

SyncRow RotationRepo::sync_state(soci::session& sql) {
  SyncRow r;
  sql << "SELECT folder_id, rotation_file_id, rotation_name, rotation_last_synced_at,"
         " rotation_last_error, rotation_error_detail, last_error, birthday_last_synced_at"
         " FROM drive_sync WHERE id = 1",
      soci::into(r.folder_id), soci::into(r.rotation_file_id), soci::into(r.rotation_name),
      soci::into(r.rotation_last_synced_at), soci::into(r.rotation_last_error),
      soci::into(r.rotation_error_detail), soci::into(r.last_error),
      soci::into(r.birthday_last_synced_at);
  return r;  // all empty before the first write
}

void RotationRepo::put_sync_state(soci::session& sql, const SyncRow& r) {
  sql << "INSERT INTO drive_sync (id, folder_id, rotation_file_id, rotation_name,"
         " rotation_last_synced_at, rotation_last_error, rotation_error_detail, last_error,"
         " birthday_last_synced_at) VALUES (1, :f, :rf, :rn, :rs, :re, :rd, :le, :bs)"
         " ON CONFLICT (id) DO UPDATE SET folder_id = excluded.folder_id,"
         " rotation_file_id = excluded.rotation_file_id, rotation_name = excluded.rotation_name,"
         " rotation_last_synced_at = excluded.rotation_last_synced_at,"
         " rotation_last_error = excluded.rotation_last_error,"
         " rotation_error_detail = excluded.rotation_error_detail,"
         " last_error = excluded.last_error,"
         " birthday_last_synced_at = excluded.birthday_last_synced_at",
      soci::use(r.folder_id), soci::use(r.rotation_file_id), soci::use(r.rotation_name),
      soci::use(r.rotation_last_synced_at), soci::use(r.rotation_last_error),
      soci::use(r.rotation_error_detail), soci::use(r.last_error),
      soci::use(r.birthday_last_synced_at);
}

}  // namespace pelorin::server::rotation
