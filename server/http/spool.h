#pragma once
// Request bodies of routes that take files, written to an unnamed temporary
// file while they arrive instead of being gathered in memory. The parser's
// callbacks (server.cpp) feed the spool; the request then carries the file.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::http {

// A whole body on disk, mapped read-only on first use; the file has no name,
// so it vanishes with the last descriptor (also when the service crashes).
class SpooledBody {
 public:
  SpooledBody(int fd, std::uint64_t size);
  ~SpooledBody();
  SpooledBody(const SpooledBody&) = delete;
  SpooledBody& operator=(const SpooledBody&) = delete;
  std::uint64_t size() const { return size_; }
  // The body's bytes; pages are read from the file as they are touched and
  // belong to the page cache, not to the service's heap.
  std::string_view view() const;

 private:
  int fd_;
  std::uint64_t size_;
  mutable void* map_ = nullptr;
};

namespace spool {

// Where spooled bodies are written (unnamed files), and how many may be
// arriving at once. Called once at start.
void configure(std::filesystem::path dir, std::size_t max_open);

// Parser side, keyed by the connection's parser context. `begin` forgets
// whatever the context spooled before and starts a body of at most `limit`
// bytes; it answers the token that names it in the request, or nullopt when
// too many bodies are arriving (the request is refused as busy).
std::optional<std::string> begin(const void* ctx, std::uint64_t limit);
void forget(const void* ctx);
// Whether `ctx` is spooling; `ok` is false when the write failed or the body
// outgrew its limit (the connection is then dropped).
bool write(const void* ctx, const char* data, std::size_t size, bool& ok);

// Request side: the finished body named by `token`, once.
std::shared_ptr<SpooledBody> take(const std::string& token);

}  // namespace spool
}  // namespace pelorin::server::http
