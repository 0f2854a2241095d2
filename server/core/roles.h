#pragma once
// Who may do what. Roles come from the user record (or an API key); every route
// names one permission, and a refusal carries that permission's code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace pelorin::server {

enum class Role { admin, worship_team, creator, member, vip };

// Strict parse for input that must name a role (admin screen, operator commands).
std::optional<Role> parse_role(std::string_view text);
// Stored or unknown values count as `member`, as the interface does.
Role role_or_member(std::string_view text);
std::string_view role_name(Role r);

enum class Permission {
  anyone,           // no credentials needed; a stale bearer is ignored
  signed_in,        // any valid access token or API key
  edit,             // administrators
  manage_bulletin,  // creators and administrators
  view_bulletin,    // staff
  worship_songs,    // staff
  playlists,        // members and staff
  upload,           // staff
  download,         // staff
  search,           // staff
  merge,            // staff
  youtube_export,   // staff
  play_video,       // vip and staff
};

bool allows(Permission p, Role r);
// The 403 code sent when `p` refuses a signed-in caller.
Err refusal(Permission p);

// The authenticated party of one request.
struct Caller {
  std::string user_id;  // empty for an API key
  std::string email;
  Role role = Role::member;
  bool api_key = false;
  std::int64_t expires_at_ms = 0;  // of the access token in use
};

}  // namespace pelorin::server
