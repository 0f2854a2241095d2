#pragma once
// The service rotation: quarterly schedules read from the church's rotation
// spreadsheet on the shared drive, the drive state the managers see, and the
// choice of spreadsheet. A sync that cannot read the whole file keeps the
// schedules it had and reports why; nothing of a bad file is stored.
#include <memory>
#include <mutex>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "rotation/drive.h"
#include "rotation/repo.h"
#include "store/store.h"

namespace pelorin::server::rotation {

class RotationService {
 public:
  RotationService(store::Store& store, std::shared_ptr<Drive> drive, Clock clock);

  // [schedule…] in quarter order.
  Json schedules();
  // The drive status: configured, serviceAccountEmail, folderId, rotationFileId,
  // lastError, rotation {fileId, name, lastSyncedAt, lastError, lastErrorDetail},
  // birthday {lastSyncedAt}.
  Json status();
  // Reads the chosen spreadsheet again: {state, schedules}.
  Json sync();
  // {items, serviceAccountEmail}; folder "" is what is shared with the account.
  Result<Json> browse(const std::string& folder_id);
  // Chooses the spreadsheet by id or pasted link, then syncs: {state, schedules?}.
  Json choose(const std::string& id_or_link);

 private:
  Json state_json(const SyncRow& row) const;
  // The workbook's bytes as .xlsx (an .xls converted when an office suite is installed).
  Result<std::string> fetch_workbook(const DriveItem& item, std::string& detail);

  store::Store& store_;
  std::shared_ptr<Drive> drive_;
  Clock clock_;
  std::mutex sync_mu_;  // one sync at a time in this instance
};

}  // namespace pelorin::server::rotation
