#include "updater/install.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace pelorin::host::updates {

namespace {

constexpr const char* kDeclined = "declined";

Error failed(const fs::path& path, const std::error_code& ec) {
  return Error{"install_failed", path.string() + ": " + ec.message()};
}

Result<> run(const StepHook& hook, Step step) {
  return hook ? hook(step) : Result<>{};
}

struct ArchiveCloser {
  void operator()(archive* a) const {
    archive_read_free(a);  // also closes
  }
};
struct DiskCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

Error archive_error(archive* a, const fs::path& package) {
  const char* text = archive_error_string(a);
  return Error{"unpack_failed", package.filename().string() + ": " +
                                    (text != nullptr ? text : "cannot be unpacked")};
}

std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
  return s;
}

}  // namespace

Result<> unpack(const fs::path& package, const fs::path& into) {
  std::unique_ptr<archive, ArchiveCloser> in(archive_read_new());
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_filename(in.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
    return archive_error(in.get(), package);
  std::unique_ptr<archive, DiskCloser> out(archive_write_disk_new());
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  for (;;) {
    archive_entry* entry = nullptr;
    const int read = archive_read_next_header(in.get(), &entry);
    if (read == ARCHIVE_EOF) break;
    if (read < ARCHIVE_WARN) return archive_error(in.get(), package);
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR)
      return Error{"unpack_failed", package.filename().string() +
                                        ": the package holds something other than files and "
                                        "folders: " +
                                        archive_entry_pathname(entry)};
    // Entries are written by absolute path below `into`, so their own path must stay inside.
    const fs::path inside = archive_entry_pathname(entry);
    if (inside.is_absolute() || std::any_of(inside.begin(), inside.end(),
                                            [](const fs::path& part) { return part == ".."; }))
      return Error{"unpack_failed",
                   package.filename().string() +
                       ": the package names a place outside its folder: " + inside.string()};
    const fs::path target = into / inside;
    archive_entry_set_pathname(entry, target.c_str());
    if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
      return archive_error(out.get(), package);
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int r = archive_read_data_block(in.get(), &block, &size, &offset);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) return archive_error(in.get(), package);
      if (archive_write_data_block(out.get(), block, size, offset) < ARCHIVE_WARN)
        return archive_error(out.get(), package);
    }
    if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
      return archive_error(out.get(), package);
  }
  if (archive_write_close(out.get()) != ARCHIVE_OK) return archive_error(out.get(), package);
  return {};
}

std::optional<Installation> Installation::of_program(const fs::path& program) {
  std::error_code ec;
  const fs::path real = fs::canonical(program, ec);
  if (ec) return std::nullopt;
  const fs::path folder = real.parent_path();
  const fs::path current = folder.parent_path() / "current";
  if (!fs::is_symlink(current, ec) || !fs::equivalent(current, folder, ec)) return std::nullopt;
  return Installation(folder.parent_path());
}

std::optional<std::string> Installation::version_of(const char* link) const {
  std::error_code ec;
  const fs::path target = fs::read_symlink(root_ / link, ec);
  const std::string name = target.filename().string();
  const std::string prefix = folder_name("");
  if (ec || !name.starts_with(prefix) || !fs::is_regular_file(root_ / target / kProgram, ec))
    return std::nullopt;
  return name.substr(prefix.size());
}

std::optional<std::string> Installation::declined_version() const {
  std::ifstream in(root_ / kDeclined);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  text = trim(text);
  return text.empty() ? std::nullopt : std::optional(text);
}

// A new link beside the old one, renamed over it: readers see the old or the new target,
// never no link.
Result<> Installation::point(const char* link, const fs::path& target) const {
  const fs::path fresh = root_ / (std::string(".") + link + ".new");
  std::error_code ec;
  fs::remove(fresh, ec);
  fs::create_directory_symlink(target, fresh, ec);
  if (!ec) fs::rename(fresh, root_ / link, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return failed(root_ / link, ec);
  }
  return {};
}

Result<> Installation::install(const fs::path& package, const std::string& version,
                               const StepHook& hook) const {
  const std::string name = folder_name(version);
  const fs::path staging = root_ / (".staging-" + name);
  const fs::path placed = root_ / name;
  const fs::path set_aside = staging / "replaced";
  bool is_placed = false;
  std::error_code ec;
  // Whatever went wrong, the running version and its links are as they were.
  const auto undo = [&](Error error) {
    std::error_code ignored;
    if (is_placed) {
      fs::remove_all(placed, ignored);
      if (fs::exists(set_aside, ignored)) fs::rename(set_aside, placed, ignored);
    }
    fs::remove_all(staging, ignored);
    return error;
  };
  if (current_version() == version)
    return Error{"install_failed", "version " + version + " is already running"};
  const auto current = fs::read_symlink(root_ / "current", ec);
  if (ec) return failed(root_ / "current", ec);
  const auto previous = fs::read_symlink(root_ / "previous", ec);
  const bool had_previous = !ec;

  if (auto r = run(hook, Step::stage); !r) return undo(r.error());
  fs::remove_all(staging, ec);
  if (!ec) fs::create_directories(staging / "unpacked", ec);
  if (ec) return undo(failed(staging, ec));

  if (auto r = run(hook, Step::unpack); !r) return undo(r.error());
  if (auto r = unpack(package, staging / "unpacked"); !r) return undo(r.error());

  if (auto r = run(hook, Step::check); !r) return undo(r.error());
  const fs::path unpacked = staging / "unpacked" / name;
  const auto status = fs::status(unpacked / kProgram, ec);
  if (ec || !fs::is_regular_file(status) ||
      (status.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return undo(Error{"install_failed", "the package does not hold " + name + "/" + kProgram});

  if (auto r = run(hook, Step::place); !r) return undo(r.error());
  if (fs::exists(placed, ec)) fs::rename(placed, set_aside, ec);
  if (!ec) fs::rename(unpacked, placed, ec);
  if (ec) return undo(failed(placed, ec));
  is_placed = true;

  if (auto r = run(hook, Step::link_previous); !r) return undo(r.error());
  if (auto r = point("previous", current); !r) return undo(r.error());

  const auto restore_previous = [&](Error error) {
    std::error_code ignored;
    if (had_previous) {
      (void)point("previous", previous);
    } else {
      fs::remove(root_ / "previous", ignored);
    }
    return undo(std::move(error));
  };
  if (auto r = run(hook, Step::link_current); !r) return restore_previous(r.error());
  if (auto r = point("current", name); !r) return restore_previous(r.error());

  fs::remove_all(staging, ec);
  fs::remove(root_ / kDeclined, ec);
  remove_stale();
  return {};
}

Result<std::string> Installation::return_to_previous() const {
  const auto back_to = previous_version();
  const auto leaving = current_version();
  if (!back_to || !leaving)
    return Error{"no_previous_version", "there is no previous version to return to"};
  if (auto r = point("current", folder_name(*back_to)); !r) return r.error();
  // The version left stays as the previous one, so this step can be taken back by hand.
  (void)point("previous", folder_name(*leaving));
  const fs::path declined = root_ / kDeclined;
  {
    std::ofstream out(root_ / ".declined.new", std::ios::trunc);
    out << *leaving << "\n";
  }
  std::error_code ec;
  fs::rename(root_ / ".declined.new", declined, ec);
  return *back_to;
}

// Only the current and the previous version are kept; leftovers of an install that was cut
// off (power loss) go too.
void Installation::remove_stale() const {
  std::error_code ec;
  const auto keep_current = fs::read_symlink(root_ / "current", ec).filename();
  const auto keep_previous = fs::read_symlink(root_ / "previous", ec).filename();
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string n = entry.path().filename().string();
    const bool version_folder = n.starts_with(folder_name("")) && !entry.is_symlink(ec);
    if ((version_folder && n != keep_current && n != keep_previous) || n.starts_with(".staging-")) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace pelorin::host::updates
