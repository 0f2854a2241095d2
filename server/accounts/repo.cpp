#include "accounts/repo.h"

namespace pelorin::server::accounts {
namespace {

constexpr const char* kColumns =
    "id, email, password_hash, first_name, last_name, role, phone, address_line1, address_line2, "
    "city, "
    "state_province, postal_code, country, created_at";

User from_row(const soci::row& r) {
  User u;
  u.id = r.get<std::string>(0);
  u.email = r.get<std::string>(1);
  u.password_hash = r.get<std::string>(2);
  u.first_name = r.get<std::string>(3);
  u.last_name = r.get<std::string>(4);
  u.role = role_or_member(r.get<std::string>(5));
  u.phone = r.get<std::string>(6);
  u.address_line1 = r.get<std::string>(7);
  u.address_line2 = r.get<std::string>(8);
  u.city = r.get<std::string>(9);
  u.state_province = r.get<std::string>(10);
  u.postal_code = r.get<std::string>(11);
  u.country = r.get<std::string>(12);
  u.created_at = r.get<std::string>(13);
  return u;
}

std::optional<User> one(soci::session& sql, const std::string& where, const std::string& value) {
  soci::row r;
  sql << "SELECT " << kColumns << " FROM users WHERE " << where << " = :v", soci::use(value),
      soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return from_row(r);
}

}  // namespace

Json user_json(const User& u, bool with_created_at) {
  Json j = {{"id", u.id},
            {"email", u.email},
            {"firstName", u.first_name},
            {"lastName", u.last_name},
            {"role", role_name(u.role)},
            {"phone", u.phone},
            {"addressLine1", u.address_line1},
            {"addressLine2", u.address_line2},
            {"city", u.city},
            {"stateProvince", u.state_province},
            {"postalCode", u.postal_code},
            {"country", u.country}};
  if (with_created_at) j["createdAt"] = u.created_at;
  return j;
}

std::optional<User> UsersRepo::by_id(soci::session& sql, const std::string& id) {
  return one(sql, "id", id);
}

std::optional<User> UsersRepo::by_email(soci::session& sql, const std::string& email) {
  return one(sql, "email_key", to_lower_ascii(email));
}

std::vector<User> UsersRepo::all(soci::session& sql) {
  std::vector<User> out;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT " << kColumns << " FROM users ORDER BY created_ms, id");
  for (const auto& r : rows) out.push_back(from_row(r));
  return out;
}

long long UsersRepo::count(soci::session& sql) {
  long long n = 0;
  sql << "SELECT COUNT(*) FROM users", soci::into(n);
  return n;
}

long long UsersRepo::count_admins(soci::session& sql) {
  long long n = 0;
  sql << "SELECT COUNT(*) FROM users WHERE role = 'admin'", soci::into(n);
  return n;
}

void UsersRepo::insert(soci::session& sql, const User& u, long long created_ms) {
  const std::string role(role_name(u.role));
  const std::string key = to_lower_ascii(u.email);
  sql << "INSERT INTO users (id, email, email_key, password_hash, first_name, last_name, role, "
         "created_at, "
         "created_ms, updated_at) VALUES (:id, :email, :key, :hash, :first, :last, :role, "
         ":created, :ms, :updated)",
      soci::use(u.id), soci::use(u.email), soci::use(key), soci::use(u.password_hash),
      soci::use(u.first_name), soci::use(u.last_name), soci::use(role), soci::use(u.created_at),
      soci::use(created_ms), soci::use(u.created_at);
}

void UsersRepo::update_profile(soci::session& sql, const User& u, const std::string& updated_at) {
  const std::string role(role_name(u.role));
  sql << "UPDATE users SET first_name = :first, last_name = :last, role = :role, updated_at = "
         ":updated WHERE id = :id",
      soci::use(u.first_name), soci::use(u.last_name), soci::use(role), soci::use(updated_at),
      soci::use(u.id);
}

void UsersRepo::set_password(soci::session& sql, const std::string& id, const std::string& hash,
                             const std::string& updated_at) {
  sql << "UPDATE users SET password_hash = :hash, updated_at = :updated WHERE id = :id",
      soci::use(hash), soci::use(updated_at), soci::use(id);
}

void UsersRepo::remove(soci::session& sql, const std::string& id) {
  sql << "DELETE FROM users WHERE id = :id", soci::use(id);
}

std::optional<std::pair<std::string, Role>> UsersRepo::identity(soci::session& sql,
                                                                const std::string& id) {
  std::string email, role;
  sql << "SELECT email, role FROM users WHERE id = :id", soci::use(id), soci::into(email),
      soci::into(role);
  if (!sql.got_data()) return std::nullopt;
  return std::pair{email, role_or_member(role)};
}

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
                             const std::string& user_id, long long expires_ms,
                             const std::string& family) {
  sql << "INSERT INTO refresh_tokens (token_hash, user_id, expires_ms, replaced_ms, family) "
         "VALUES (:h, :u, :e, 0, :f)",
      soci::use(hash), soci::use(user_id), soci::use(expires_ms), soci::use(family);
}

std::optional<RefreshRecord> TokensRepo::refresh(soci::session& sql, const std::string& hash) {
  RefreshRecord r;
  int grace_used = 0;
  sql << "SELECT user_id, expires_ms, replaced_ms, family, grace_used FROM refresh_tokens "
         "WHERE token_hash = :h",
      soci::use(hash), soci::into(r.user_id), soci::into(r.expires_ms), soci::into(r.replaced_ms),
      soci::into(r.family), soci::into(grace_used);
  if (!sql.got_data()) return std::nullopt;
  r.grace_used = grace_used != 0;
  return r;
}

bool TokensRepo::use_grace(soci::session& sql, const std::string& hash) {
  soci::statement st = (sql.prepare << "UPDATE refresh_tokens SET grace_used = 1 "
                                       "WHERE token_hash = :h AND grace_used = 0",
                        soci::use(hash));
  st.execute(true);
  return st.get_affected_rows() == 1;
}

void TokensRepo::revoke_family(soci::session& sql, const std::string& family,
                               const std::string& hash) {
  if (family.empty()) {
    sql << "DELETE FROM refresh_tokens WHERE token_hash = :h", soci::use(hash);
  } else {
    sql << "DELETE FROM refresh_tokens WHERE family = :f", soci::use(family);
  }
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

std::vector<ApiKeyInfo> TokensRepo::api_keys(soci::session& sql) {
  std::vector<ApiKeyInfo> out;
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT key_hash, role, label, created_at FROM api_keys ORDER BY created_at");
  for (const auto& r : rows) {
    out.push_back({r.get<std::string>(0).substr(0, 12), role_or_member(r.get<std::string>(1)),
                   r.get<std::string>(2), r.get<std::string>(3)});
  }
  return out;
}

bool TokensRepo::revoke_api_key(soci::session& sql, const std::string& id) {
  // Hex digits only, so the pattern matches a prefix and nothing else.
  if (id.size() < 8 || id.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  const std::string prefix = id + "%";
  long long n = 0;
  sql << "SELECT COUNT(*) FROM api_keys WHERE key_hash LIKE :p", soci::use(prefix), soci::into(n);
  if (n != 1) return false;
  sql << "DELETE FROM api_keys WHERE key_hash LIKE :p", soci::use(prefix);
  return true;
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
