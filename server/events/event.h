#pragma once
// What a bulletin stream carries and how it is framed on the wire.
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::events {

// `type` is "updated" (the record changed; `updated_at` is its new stamp) or
// "playlist_updated" (the worship playlist changed).
struct BulletinEvent {
  std::string type;
  std::string bulletin_id;
  std::string updated_at;
  bool operator==(const BulletinEvent&) const = default;
};

std::string to_json(const BulletinEvent& event);
// Reads what to_json wrote; nullopt for anything else (e.g. a foreign NOTIFY).
std::optional<BulletinEvent> event_from_json(std::string_view text);

// Server-sent event framing.
std::string sse_event(std::string_view name, std::string_view data);
inline constexpr std::string_view kSsePing = ": ping\n\n";
// Sent first: how long a browser waits before reconnecting.
inline constexpr std::string_view kSseRetry = "retry: 3000\n\n";
// Tells the client to fall back to polling; the stream closes after it.
std::string sse_unavailable();

}  // namespace pelorin::server::events
