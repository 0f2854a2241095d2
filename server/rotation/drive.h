#pragma once
// What the rotation needs from the shared drive, behind one interface: the
// service-account client in production (drive_client.*), a fake in unit
// tests, and the HTTP tests run the real client against a fake drive server
// on loopback (testdata/fake_drive.py).
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"

namespace pelorin::server::rotation {

constexpr const char* kFolderType = "application/vnd.google-apps.folder";
constexpr const char* kNativeSheetType = "application/vnd.google-apps.spreadsheet";

struct DriveItem {
  std::string id, name, mime_type, modified_time;
};

class Drive {
 public:
  virtual ~Drive() = default;
  // A service account is set up (its key file was read).
  virtual bool configured() const = 0;
  virtual std::string account_email() const = 0;
  // Items of a folder; "" lists what is shared with the account.
  virtual Result<std::vector<DriveItem>> list(const std::string& folder_id) = 0;
  virtual Result<DriveItem> metadata(const std::string& file_id) = 0;
  // The file's bytes; the drive's own spreadsheets exported as .xlsx.
  virtual Result<std::string> download(const DriveItem& item) = 0;
};

// A Drive with no account: every call answers drive_not_configured.
std::unique_ptr<Drive> unconfigured_drive();

// The file id in a pasted drive link (…/d/ID/…, ?id=ID) or a bare id; "" when none.
std::string drive_file_id(const std::string& id_or_link);
// Ids are letters, digits, '-' and '_' only: safe inside a query and a path.
bool valid_drive_id(const std::string& id);

}  // namespace pelorin::server::rotation
