#include "rotation/module.h"

#include <iostream>

#include "rotation/drive_client.h"
#include "rotation/service.h"

namespace pelorin::server::rotation {

void add_migrations(store::Store& store) {
  store.add_migration({"rotation",
                       1,
                       {"CREATE TABLE rotation_schedules ("
                        " year INTEGER NOT NULL,"
                        " start_month INTEGER NOT NULL,"
                        " body TEXT NOT NULL,"
                        " PRIMARY KEY (year, start_month))",
                        "CREATE TABLE drive_sync ("
                        " id INTEGER PRIMARY KEY,"
                        " folder_id TEXT NOT NULL,"
                        " rotation_file_id TEXT NOT NULL,"
                        " rotation_name TEXT NOT NULL,"
                        " rotation_last_synced_at TEXT NOT NULL,"
                        " rotation_last_error TEXT NOT NULL,"
                        " rotation_error_detail TEXT NOT NULL,"
                        " last_error TEXT NOT NULL,"
                        " birthday_last_synced_at TEXT NOT NULL)"},
                       {}});
}

void install(Module& m) {
  add_migrations(m.store);
  std::shared_ptr<Drive> drive;
  if (m.settings.drive_key_file.empty())
    drive = unconfigured_drive();
  else
    drive = std::make_shared<DriveClient>(
        DriveClientConfig{m.settings.drive_key_file, m.settings.drive_api_base}, m.clock);
  auto service = std::make_shared<RotationService>(m.store, drive, m.clock);
  m.registry.provide(service);
  add_routes(m.routes, *service);
  if (drive->configured()) {
    // Staff see the rotation of the spreadsheet as it stands, even with no workspace open.
    m.every(std::chrono::minutes(30), [service] {
      try {
        (void)service->sync();
      } catch (const std::exception& e) {
        std::cerr << "rotation sync failed: " << e.what() << "\n";
      }
    });
  }
}

}  // namespace pelorin::server::rotation
