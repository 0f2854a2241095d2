#include "events/event.h"

#include <nlohmann/json.hpp>

namespace pelorin::server::events {

std::string to_json(const BulletinEvent& e) {
  return nlohmann::json{
      {"type", e.type}, {"bulletinId", e.bulletin_id}, {"updatedAt", e.updated_at}}
      .dump();
}

std::optional<BulletinEvent> event_from_json(std::string_view text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto text_of = [&](const char* name) -> const std::string* {
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const auto* type = text_of("type");
  const auto* id = text_of("bulletinId");
  const auto* at = text_of("updatedAt");
  if (!type || !id || !at || id->empty()) return std::nullopt;
  return BulletinEvent{*type, *id, *at};
}

std::string sse_event(std::string_view name, std::string_view data) {
  // The data is one line of JSON (dump() escapes line breaks), so one
  // `data:` line is enough.
  std::string out;
  out.reserve(name.size() + data.size() + 16);
  out.append("event: ").append(name).append("\ndata: ").append(data).append("\n\n");
  return out;
}

std::string sse_unavailable() {
  return sse_event("error", R"({"error":"realtime_unavailable"})");
}

}  // namespace pelorin::server::events
