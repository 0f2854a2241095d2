#include "bulletins/answers.h"

namespace pelorin::server::bulletins {

namespace {

long long list_key(std::optional<long long> limit) {
  return limit ? *limit : -1;
}

template <class Map, class Key, class Value>
void put(Map& map, const Key& key, Value value, std::size_t max_entries) {
  if (map.size() >= max_entries && map.find(key) == map.end()) map.clear();
  map.insert_or_assign(key, std::move(value));
}

}  // namespace

std::uint64_t Answers::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

std::optional<std::string> Answers::record(const std::string& id,
                                           const std::optional<std::string>& stamp) const {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(id);
  if (it == records_.end() || (stamp && it->second.stamp != *stamp)) return std::nullopt;
  return it->second.body;
}

std::optional<std::string> Answers::version(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = versions_.find(id);
  if (it == versions_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Answers::list(std::optional<long long> limit) const {
  std::lock_guard lock(mutex_);
  const auto it = lists_.find(list_key(limit));
  if (it == lists_.end()) return std::nullopt;
  return it->second;
}

void Answers::keep_record(std::uint64_t generation, const std::string& id, std::string stamp,
                          std::string body) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  put(records_, id, Record{std::move(stamp), std::move(body)}, kMaxEntries);
}

void Answers::keep_version(std::uint64_t generation, const std::string& id, std::string body) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  put(versions_, id, std::move(body), kMaxEntries);
}

void Answers::keep_list(std::uint64_t generation, std::optional<long long> limit,
                        std::string body) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  put(lists_, list_key(limit), std::move(body), kMaxEntries);
}

void Answers::changed(const std::string& id) {
  std::lock_guard lock(mutex_);
  ++generation_;
  records_.erase(id);
  versions_.erase(id);
  lists_.clear();
}

void Answers::changed_all() {
  std::lock_guard lock(mutex_);
  ++generation_;
  records_.clear();
  versions_.clear();
  lists_.clear();
}

}  // namespace pelorin::server::bulletins
