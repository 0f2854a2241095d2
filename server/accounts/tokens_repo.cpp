#include "accounts/tokens_repo.h"

namespace pelorin::server::accounts {

void TokensRepo::add_access(soci::session& sql, const std::string& hash, const std::string& user_id,
                            long long expires_ms) {
  sql << "INSERT INTO access_tokens (token_hash, user_id, expires_ms) VALUES (:h, :u, :e)",
      soci::use(hash), soci::use(user_id), soci::use(expires_ms);
}

std::optional<AccessRecord> TokensRepo::access(soci::session& sql, const std::string& hash) {
  AccessRecord r;
  sql << "SELECT user_id, expires_ms FROM access_tokens WHERE token_hash = :h", soci::use(hash),
      soci::into(r.user_id), soci::into(r.expires_ms);
  if (!sql.got_data()) return std::nullopt;
  return r;
}

void TokensRepo::add_refresh(soci::session& sql, const std::string& hash,
                             const std::string& user_id, long long expires_ms) {
  sql << "INSERT INTO refresh_tokens (token_hash, user_id, expires_ms, replaced_ms) VALUES (:h, "
         ":u, :e, 0)",
      soci::use(hash), soci::use(user_id), soci::use(expires_ms);
}

std::optional<RefreshRecord> TokensRepo::refresh(soci::session& sql, const std::string& hash) {
  RefreshRecord r;
  sql << "SELECT user_id, expires_ms, replaced_ms FROM refresh_tokens WHERE token_hash = :h",
      soci::use(hash), soci::into(r.user_id), soci::into(r.expires_ms), soci::into(r.replaced_ms);
  if (!sql.got_data()) return std::nullopt;
  return r;
}

void TokensRepo::mark_replaced(soci::session& sql, const std::string& hash, long long now_ms) {
  sql << "UPDATE refresh_tokens SET replaced_ms = :n WHERE token_hash = :h AND replaced_ms = 0",
      soci::use(now_ms), soci::use(hash);
}

void TokensRepo::add_reset(soci::session& sql, const std::string& hash, const std::string& user_id,
                           long long expires_ms) {
  sql << "INSERT INTO password_resets (token_hash, user_id, expires_ms, used) VALUES (:h, :u, :e, "
         "0)",
      soci::use(hash), soci::use(user_id), soci::use(expires_ms);
}

std::optional<std::string> TokensRepo::take_reset(soci::session& sql, const std::string& hash,
                                                  long long now_ms) {
  std::string user_id;
  int used = 1;
  long long expires = 0;
  sql << "SELECT user_id, used, expires_ms FROM password_resets WHERE token_hash = :h",
      soci::use(hash), soci::into(user_id), soci::into(used), soci::into(expires);
  if (!sql.got_data() || used != 0 || expires <= now_ms) return std::nullopt;
  sql << "UPDATE password_resets SET used = 1 WHERE token_hash = :h", soci::use(hash);
  return user_id;
}

void TokensRepo::add_api_key(soci::session& sql, const std::string& hash, Role role,
                             const std::string& label, const std::string& created_at) {
  const std::string r(role_name(role));
  sql << "INSERT INTO api_keys (key_hash, label, role, created_at) VALUES (:h, :l, :r, :c)",
      soci::use(hash), soci::use(label), soci::use(r), soci::use(created_at);
}

std::optional<Role> TokensRepo::api_key_role(soci::session& sql, const std::string& hash) {
  std::string role;
  sql << "SELECT role FROM api_keys WHERE key_hash = :h", soci::use(hash), soci::into(role);
  if (!sql.got_data()) return std::nullopt;
  return role_or_member(role);
}

void TokensRepo::revoke_user(soci::session& sql, const std::string& user_id) {
  sql << "DELETE FROM access_tokens WHERE user_id = :u", soci::use(user_id);
  sql << "DELETE FROM refresh_tokens WHERE user_id = :u", soci::use(user_id);
  sql << "DELETE FROM password_resets WHERE user_id = :u", soci::use(user_id);
}

void TokensRepo::purge_expired(soci::session& sql, long long now_ms, long long rotated_grace_ms) {
  const long long rotated_before = now_ms - rotated_grace_ms;
  sql << "DELETE FROM access_tokens WHERE expires_ms <= :n", soci::use(now_ms);
  sql << "DELETE FROM refresh_tokens WHERE expires_ms <= :n OR (replaced_ms > 0 AND replaced_ms < "
         ":r)",
      soci::use(now_ms), soci::use(rotated_before);
  sql << "DELETE FROM password_resets WHERE expires_ms <= :n OR used = 1", soci::use(now_ms);
}

}  // namespace pelorin::server::accounts
