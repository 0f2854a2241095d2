#pragma once
// The users table. Email addresses are unique without regard to case: the
// lower-cased form is the key, the typed form is shown.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/roles.h"
#include "store/sql.h"

namespace pelorin::server::accounts {

struct User {
  std::string id;
  std::string email;
  std::string password_hash;
  std::string first_name;
  std::string last_name;
  Role role = Role::member;
  std::string phone, address_line1, address_line2, city, state_province, postal_code, country;
  std::string created_at;
};

// The wire form; the admin list adds `createdAt`.
Json user_json(const User& u, bool with_created_at = false);

class UsersRepo {
 public:
  static std::optional<User> by_id(soci::session& sql, const std::string& id);
  static std::optional<User> by_email(soci::session& sql, const std::string& email);
  static std::vector<User> all(soci::session& sql);
  static long long count(soci::session& sql);
  static long long count_admins(soci::session& sql);
  // Throws on a taken address (a unique violation the caller maps).
  static void insert(soci::session& sql, const User& u, long long created_ms);
  static void update_profile(soci::session& sql, const User& u, const std::string& updated_at);
  static void set_password(soci::session& sql, const std::string& id, const std::string& hash,
                           const std::string& updated_at);
  static void remove(soci::session& sql, const std::string& id);
};

}  // namespace pelorin::server::accounts
