#pragma once
// Every SQL statement of accounts. Users: email addresses are unique without
// regard to case (the lower-cased form is the key, the typed form is shown).
// Tokens: only SHA-256 hashes of the secrets are stored, so a copy of the
// database signs nobody in.
#include <optional>
#include <string>
#include <utility>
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
  // The address and role of a user, for checking an access token (two columns, not the row).
  static std::optional<std::pair<std::string, Role>> identity(soci::session& sql,
                                                              const std::string& id);
};

struct RefreshRecord {
  std::string user_id;
  long long expires_ms = 0;
  long long replaced_ms = 0;  // when it was rotated; 0 while current
  std::string family;         // shared by every token rotated from one sign-in
  bool grace_used = false;    // redeemed once more after its rotation
};

// An API key as an operator sees it: its id is the start of its hash.
struct ApiKeyInfo {
  std::string id;
  Role role = Role::member;
  std::string label;
  std::string created_at;
};

struct AccessRecord {
  std::string user_id;
  long long expires_ms = 0;
};

class TokensRepo {
 public:
  static void add_access(soci::session& sql, const std::string& hash, const std::string& user_id,
                         long long expires_ms);
  static std::optional<AccessRecord> access(soci::session& sql, const std::string& hash);

  static void add_refresh(soci::session& sql, const std::string& hash, const std::string& user_id,
                          long long expires_ms, const std::string& family);
  static std::optional<RefreshRecord> refresh(soci::session& sql, const std::string& hash);
  static void mark_replaced(soci::session& sql, const std::string& hash, long long now_ms);
  // Marks the one redemption a rotated token has; false when it was used.
  static bool use_grace(soci::session& sql, const std::string& hash);
  // Ends every refresh token of one sign-in (of the token alone, for tokens
  // issued before families were kept).
  static void revoke_family(soci::session& sql, const std::string& family, const std::string& hash);

  static void add_reset(soci::session& sql, const std::string& hash, const std::string& user_id,
                        long long expires_ms);
  // The user of an unused, unexpired reset token, which is used up by this call.
  static std::optional<std::string> take_reset(soci::session& sql, const std::string& hash,
                                               long long now_ms);

  static void add_api_key(soci::session& sql, const std::string& hash, Role role,
                          const std::string& label, const std::string& created_at);
  static std::optional<Role> api_key_role(soci::session& sql, const std::string& hash);
  static std::vector<ApiKeyInfo> api_keys(soci::session& sql);
  // Deletes the one key whose hash starts with `id`; false when none or several.
  static bool revoke_api_key(soci::session& sql, const std::string& id);

  // Ends every session of a user (password reset, deletion).
  static void revoke_user(soci::session& sql, const std::string& user_id);
  // Removes records that can no longer be used.
  static void purge_expired(soci::session& sql, long long now_ms, long long rotated_grace_ms);
};

}  // namespace pelorin::server::accounts
