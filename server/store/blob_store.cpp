#include "store/blob_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "core/crypto.h"

namespace pelorin::server::store {
namespace fs = std::filesystem;

namespace {

bool is_hex_digest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void fsync_path(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void write_file_durably(const fs::path& path, std::string_view data, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (sync) ::fsync(fd);
  ::close(fd);
}

FolderBlobStore::FolderBlobStore(fs::path root) : root_(std::move(root)) {
  fs::create_directories(root_ / "tmp");
}

fs::path FolderBlobStore::path_of(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) throw std::invalid_argument("not a content address");
  return root_ / sha256.substr(0, 2) / sha256;
}

void FolderBlobStore::put_file(const fs::path& finished, const std::string& sha256) {
  const fs::path target = path_of(sha256);
  if (fs::exists(target)) {
    fs::remove(finished);
    return;
  }
  fs::create_directories(target.parent_path());
  fsync_path(finished);
  fs::rename(finished, target);  // atomic: a reader sees the whole file or none
  fsync_path(target.parent_path());
}

void FolderBlobStore::put_bytes(std::string_view data, const std::string& sha256) {
  if (fs::exists(path_of(sha256))) return;
  const fs::path tmp = temp_dir() / ("put-" + random_token(12));
  write_file_durably(tmp, data);
  put_file(tmp, sha256);
}

std::optional<fs::path> FolderBlobStore::local_path(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) return std::nullopt;
  fs::path p = path_of(sha256);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

fs::path FolderBlobStore::temp_dir() const {
  return root_ / "tmp";
}

}  // namespace pelorin::server::store
