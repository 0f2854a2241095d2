#include "rotation/service.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "core/crypto.h"
#include "rotation/xlsx.h"

extern char** environ;

namespace pelorin::server::rotation {
namespace {

namespace fs = std::filesystem;

Json code_or_null(const std::string& code) {
  return code.empty() ? Json(nullptr) : Json(code);
}

bool ends_with_ci(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  return to_lower_ascii(s.substr(s.size() - tail.size())) == tail;
}

// As the drive browser tells them apart: by name, or the drive's media type.
bool is_spreadsheet(const DriveItem& item) {
  return ends_with_ci(item.name, ".xlsx") || ends_with_ci(item.name, ".xls") ||
         item.mime_type.find("spreadsheet") != std::string::npos;
}

bool is_xls(const DriveItem& item) {
  return item.mime_type == "application/vnd.ms-excel" || ends_with_ci(item.name, ".xls");
}

// An .xls workbook converted by a headless office suite, when one is installed.
std::optional<std::string> convert_xls(const std::string& bytes) {
  const char* office = "/usr/bin/soffice";
  if (access(office, X_OK) != 0) return std::nullopt;
  const auto dir = fs::temp_directory_path() / ("pelorin-xls-" + random_token(9));
  fs::create_directories(dir);
  struct Cleanup {
    fs::path d;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } cleanup{dir};
  std::ofstream(dir / "in.xls", std::ios::binary) << bytes;
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  const std::string outdir = dir.string(), input = (dir / "in.xls").string();
  const char* argv[] = {office,     profile.c_str(), "--headless",  "--convert-to", "xlsx",
                        "--outdir", outdir.c_str(),  input.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, office, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return std::nullopt;
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 100) {
    if (waited > 120000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ifstream out(dir / "in.xlsx", std::ios::binary);
  if (!out) return std::nullopt;
  std::stringstream s;
  s << out.rdbuf();
  return s.str();
}

}  // namespace

RotationService::RotationService(store::Store& store, std::shared_ptr<Drive> drive, Clock clock)
    : store_(store), drive_(std::move(drive)), clock_(std::move(clock)) {}

Json RotationService::schedules() {
  return to_json(store_.read([](soci::session& sql) { return RotationRepo::schedules(sql); }));
}

Json RotationService::state_json(const SyncRow& r) const {
  return {{"configured", drive_->configured()},
          {"serviceAccountEmail", drive_->account_email()},
          {"folderId", r.folder_id},
          {"rotationFileId", r.rotation_file_id},
          {"lastError", code_or_null(r.last_error)},
          {"rotation",
           {{"fileId", r.rotation_file_id},
            {"name", r.rotation_name},
            {"lastSyncedAt", code_or_null(r.rotation_last_synced_at)},
            {"lastError", code_or_null(r.rotation_last_error)},
            {"lastErrorDetail", r.rotation_error_detail}}},
          {"birthday", {{"lastSyncedAt", code_or_null(r.birthday_last_synced_at)}}}};
}

Json RotationService::status() {
  return state_json(store_.read([](soci::session& sql) { return RotationRepo::sync_state(sql); }));
}

Result<std::string> RotationService::fetch_workbook(const DriveItem& item, std::string& detail) {
  auto bytes = drive_->download(item);
  if (!bytes || !is_xls(item)) return bytes;
  if (auto converted = convert_xls(*bytes)) return *converted;
  detail = "an .xls workbook needs an office suite on the server; save it as .xlsx";
  return Err::drive_rotation_file_failed;
}

Json RotationService::sync() {
  std::lock_guard lock(sync_mu_);
  auto row = store_.read([](soci::session& sql) { return RotationRepo::sync_state(sql); });
  const auto record = [&](SyncRow r) {
    store_.write([&](soci::session& sql) { RotationRepo::put_sync_state(sql, r); });
    return Json{{"state", state_json(r)}, {"schedules", schedules()}};
  };
  if (!drive_->configured()) {
    row.last_error = "drive_not_configured";
    return record(row);
  }
  row.last_error.clear();
  if (row.rotation_file_id.empty()) return record(row);

  const auto fail = [&](Err e, std::string detail) {
    row.rotation_last_error = std::string(error_code(e));
    row.rotation_error_detail = std::move(detail);
    return record(row);
  };
  const auto item = drive_->metadata(row.rotation_file_id);
  if (!item) return fail(item.error(), "");
  std::string detail;
  const auto bytes = fetch_workbook(*item, detail);
  if (!bytes) return fail(bytes.error(), detail);
  XlsxError xe;
  const auto sheets = read_xlsx(*bytes, &xe);
  if (!sheets) return fail(Err::drive_rotation_file_failed, xe.reason);
  const auto parsed = parse_rotation(*sheets, item->name);
  if (parsed.error) return fail(Err::drive_rotation_file_failed, parsed.error->text());

  row.rotation_name = item->name;
  row.rotation_last_synced_at = iso_ms(clock_());
  row.rotation_last_error.clear();
  row.rotation_error_detail.clear();
  try {
    store_.write([&](soci::session& sql) {
      RotationRepo::put_schedules(sql, parsed.schedules);
      RotationRepo::put_sync_state(sql, row);
    });
  } catch (const std::exception& e) {
    std::cerr << "rotation schedules not stored: " << e.what() << "\n";
    auto kept = store_.read([](soci::session& sql) { return RotationRepo::sync_state(sql); });
    kept.rotation_last_error = "rotation_schedule_persist_failed";
    return Json{{"state", state_json(kept)}};
  }
  return {{"state", state_json(row)}, {"schedules", schedules()}};
}

Result<Json> RotationService::browse(const std::string& folder_id) {
  const auto items = drive_->list(trim(folder_id));
  if (!items) return items.error();
  Json list = Json::array();
  for (const auto& i : *items)
    list.push_back({{"id", i.id},
                    {"name", i.name},
                    {"mimeType", i.mime_type},
                    {"modifiedTime", i.modified_time}});
  return Json{{"items", list}, {"serviceAccountEmail", drive_->account_email()}};
}

Json RotationService::choose(const std::string& id_or_link) {
  auto row = store_.read([](soci::session& sql) { return RotationRepo::sync_state(sql); });
  // A refused choice is answered, not stored: the spreadsheet in use stays.
  const auto refuse = [&](Err e) {
    auto state = state_json(row);
    state["rotation"]["lastError"] = error_code(e);
    return Json{{"state", state}};
  };
  if (!drive_->configured()) return refuse(Err::drive_not_configured);
  const auto id = drive_file_id(id_or_link);
  if (id.empty()) return refuse(Err::drive_rotation_file_failed);
  const auto item = drive_->metadata(id);
  if (!item) return refuse(item.error());
  if (!is_spreadsheet(*item)) return refuse(Err::drive_rotation_file_failed);
  row.rotation_file_id = item->id.empty() ? id : item->id;
  row.rotation_name = item->name;
  row.rotation_last_error.clear();
  row.rotation_error_detail.clear();
  store_.write([&](soci::session& sql) { RotationRepo::put_sync_state(sql, row); });
  return sync();
}

}  // namespace pelorin::server::rotation
