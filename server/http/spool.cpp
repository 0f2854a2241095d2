#include "http/spool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "core/crypto.h"

namespace pelorin::server::http {
namespace {

struct Entry {
  int fd = -1;
  std::string token;
  std::uint64_t size = 0;
  std::uint64_t limit = 0;
  std::chrono::steady_clock::time_point last_write;
};

// A body not written to for this long belongs to a connection that went away
// mid-upload (the read time limit is far shorter); its file is dropped.
constexpr auto kAbandoned = std::chrono::seconds(60);

std::mutex g_mutex;
std::unordered_map<const void*, Entry> g_entries;
std::filesystem::path g_dir;
std::size_t g_max_open = 256;

int open_unnamed() {
  int fd = ::open(g_dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without unnamed files: create one and remove its name at once.
  std::string pattern = (g_dir / "body-XXXXXX").string();
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "spool " + g_dir.string());
  ::unlink(pattern.c_str());
  return fd;
}

void close_entry(Entry& e) {
  if (e.fd >= 0) ::close(e.fd);
  e.fd = -1;
}

}  // namespace

SpooledBody::SpooledBody(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

SpooledBody::~SpooledBody() {
  if (map_ != nullptr) ::munmap(map_, size_);
  ::close(fd_);
}

std::string_view SpooledBody::view() const {
  if (size_ == 0) return {};
  if (map_ == nullptr) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "map body");
    ::madvise(p, size_, MADV_SEQUENTIAL);
    map_ = p;
  }
  return {static_cast<const char*>(map_), size_};
}

namespace spool {

void configure(std::filesystem::path dir, std::size_t max_open) {
  std::filesystem::create_directories(dir);
  std::lock_guard lock(g_mutex);
  g_dir = std::move(dir);
  g_max_open = max_open;
}

std::optional<std::string> begin(const void* ctx, std::uint64_t limit) {
  std::lock_guard lock(g_mutex);
  if (auto it = g_entries.find(ctx); it != g_entries.end()) {
    close_entry(it->second);
    g_entries.erase(it);
  }
  const auto now = std::chrono::steady_clock::now();
  for (auto it = g_entries.begin(); it != g_entries.end();) {
    if (now - it->second.last_write > kAbandoned) {
      close_entry(it->second);
      it = g_entries.erase(it);
    } else {
      ++it;
    }
  }
  if (g_entries.size() >= g_max_open) return std::nullopt;
  Entry e;
  e.fd = open_unnamed();
  e.token = random_token(16);
  e.limit = limit;
  e.last_write = now;
  auto token = e.token;
  g_entries.emplace(ctx, std::move(e));
  return token;
}

void forget(const void* ctx) {
  std::lock_guard lock(g_mutex);
  if (auto it = g_entries.find(ctx); it != g_entries.end()) {
    close_entry(it->second);
    g_entries.erase(it);
  }
}

bool write(const void* ctx, const char* data, std::size_t size, bool& ok) {
  // Under the lock, so an abandoned-body sweep never closes a descriptor
  // while it is written; writes land in the page cache and are short.
  std::lock_guard lock(g_mutex);
  const auto it = g_entries.find(ctx);
  if (it == g_entries.end()) return false;
  Entry& e = it->second;
  e.last_write = std::chrono::steady_clock::now();
  ok = e.size + size <= e.limit;
  if (!ok) return true;
  e.size += size;
  while (size > 0) {
    const ssize_t n = ::write(e.fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      return true;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::shared_ptr<SpooledBody> take(const std::string& token) {
  std::lock_guard lock(g_mutex);
  for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
    if (it->second.token != token) continue;
    auto body = std::make_shared<SpooledBody>(it->second.fd, it->second.size);
    g_entries.erase(it);
    return body;
  }
  return nullptr;
}

}  // namespace spool
}  // namespace pelorin::server::http
