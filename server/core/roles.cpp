#include "core/roles.h"

#include <array>
#include <utility>

namespace pelorin::server {
namespace {

constexpr std::array<std::pair<Role, std::string_view>, 5> kNames = {{
    {Role::admin, "admin"},
    {Role::worship_team, "worship_team"},
    {Role::creator, "creator"},
    {Role::member, "member"},
    {Role::vip, "vip"},
}};

bool is_staff(Role r) {
  return r == Role::admin || r == Role::worship_team || r == Role::creator;
}

}  // namespace

std::optional<Role> parse_role(std::string_view text) {
  for (const auto& [role, name] : kNames) {
    if (name == text) return role;
  }
  return std::nullopt;
}

Role role_or_member(std::string_view text) {
  return parse_role(text).value_or(Role::member);
}

std::string_view role_name(Role r) {
  for (const auto& [role, name] : kNames) {
    if (role == r) return name;
  }
  return "member";
}

bool allows(Permission p, Role r) {
  switch (p) {
    case Permission::anyone:
    case Permission::signed_in:
      return true;
    case Permission::edit:
      return r == Role::admin;
    case Permission::manage_bulletin:
      return r == Role::admin || r == Role::creator;
    case Permission::playlists:
      return r == Role::member || is_staff(r);
    case Permission::play_video:
      return r == Role::vip || is_staff(r);
    case Permission::view_bulletin:
    case Permission::worship_songs:
    case Permission::upload:
    case Permission::download:
    case Permission::search:
    case Permission::merge:
    case Permission::youtube_export:
      return is_staff(r);
  }
  return false;
}

Err refusal(Permission p) {
  switch (p) {
    case Permission::edit:
      return Err::admin_required;
    case Permission::manage_bulletin:
    case Permission::view_bulletin:
      return Err::bulletin_forbidden;
    case Permission::worship_songs:
    case Permission::playlists:
      return Err::playlist_forbidden;
    case Permission::upload:
      return Err::upload_forbidden;
    case Permission::download:
      return Err::download_forbidden;
    case Permission::search:
      return Err::search_forbidden;
    case Permission::merge:
      return Err::merge_forbidden;
    case Permission::youtube_export:
      return Err::youtube_export_forbidden;
    case Permission::play_video:
      return Err::vip_forbidden;
    case Permission::anyone:
    case Permission::signed_in:
      break;
  }
  return Err::unauthorized;
}

}  // namespace pelorin::server
