#pragma once
// Rotation schedules (one row per quarter) and the drive sync state (one row).
#include <string>
#include <vector>

#include "rotation/schedule.h"
#include "store/sql.h"

namespace pelorin::server::rotation {

struct SyncRow {
  std::string folder_id;
  std::string rotation_file_id, rotation_name, rotation_last_synced_at;
  std::string rotation_last_error, rotation_error_detail;
  std::string last_error;
  std::string birthday_last_synced_at;
};

struct RotationRepo {
  static std::vector<Schedule> schedules(soci::session& sql);
  // Replaces the stored quarters that `list` holds; other quarters stay.
  static void put_schedules(soci::session& sql, const std::vector<Schedule>& list);
  static SyncRow sync_state(soci::session& sql);
  static void put_sync_state(soci::session& sql, const SyncRow& row);
};

}  // namespace pelorin::server::rotation
