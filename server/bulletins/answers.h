#pragma once
// Serialised answers of the reads every open workspace repeats (the record on
// each open, reload, live update and poll; the list; the version), kept so a
// repeated read costs neither SQL nor JSON work.
//
// Nothing stale may be served. Every write of this instance calls changed()
// after its transaction ended and before it is answered, and a read only keeps
// what it read when no write ended meanwhile (generation()), so an answer read
// before a commit cannot outlive it. Writes of other instances (PostgreSQL)
// are caught by the caller comparing the row's stamp before using a record.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelorin::server::bulletins {

class Answers {
 public:
  // Taken before a database read whose answer is to be kept.
  std::uint64_t generation() const;

  // The record answer kept for `id`; with `stamp`, only if it has that `updatedAt`.
  std::optional<std::string> record(const std::string& id,
                                    const std::optional<std::string>& stamp) const;
  std::optional<std::string> version(const std::string& id) const;
  std::optional<std::string> list(std::optional<long long> limit) const;

  // Each keeps the answer unless a write ended since `generation`.
  void keep_record(std::uint64_t generation, const std::string& id, std::string stamp,
                   std::string body);
  void keep_version(std::uint64_t generation, const std::string& id, std::string body);
  void keep_list(std::uint64_t generation, std::optional<long long> limit, std::string body);

  // A write to `id` ended (committed, or failed in a way that leaves it
  // unknown): its answers and every list go.
  void changed(const std::string& id);
  // A write to bulletins not known one by one: everything goes.
  void changed_all();

 private:
  struct Record {
    std::string stamp;
    std::string body;
  };
  // Bounds memory however many ids are read; far above a church's bulletins.
  static constexpr std::size_t kMaxEntries = 4096;

  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::map<std::string, Record, std::less<>> records_;
  std::map<std::string, std::string, std::less<>> versions_;
  std::map<long long, std::string> lists_;  // by limit, -1 for none
};

}  // namespace pelorin::server::bulletins
