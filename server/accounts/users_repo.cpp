#include "accounts/users_repo.h"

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

}  // namespace pelorin::server::accounts
