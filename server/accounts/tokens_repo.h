#pragma once
// Access tokens, refresh tokens, password resets and API keys. Only SHA-256
// hashes of the secrets are stored, so a copy of the database signs nobody in.
#include <optional>
#include <string>

#include "core/roles.h"
#include "store/sql.h"

namespace pelorin::server::accounts {

struct RefreshRecord {
  std::string user_id;
  long long expires_ms = 0;
  long long replaced_ms = 0;  // when it was rotated; 0 while current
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
                          long long expires_ms);
  static std::optional<RefreshRecord> refresh(soci::session& sql, const std::string& hash);
  static void mark_replaced(soci::session& sql, const std::string& hash, long long now_ms);

  static void add_reset(soci::session& sql, const std::string& hash, const std::string& user_id,
                        long long expires_ms);
  // The user of an unused, unexpired reset token, which is used up by this call.
  static std::optional<std::string> take_reset(soci::session& sql, const std::string& hash,
                                               long long now_ms);

  static void add_api_key(soci::session& sql, const std::string& hash, Role role,
                          const std::string& label, const std::string& created_at);
  static std::optional<Role> api_key_role(soci::session& sql, const std::string& hash);

  // Ends every session of a user (password reset, deletion).
  static void revoke_user(soci::session& sql, const std::string& user_id);
  // Removes records that can no longer be used.
  static void purge_expired(soci::session& sql, long long now_ms, long long rotated_grace_ms);
};

}  // namespace pelorin::server::accounts
