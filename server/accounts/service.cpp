#include "accounts/service.h"

#include "accounts/repo.h"
#include "core/crypto.h"

namespace pelorin::server::accounts {
namespace {

constexpr std::size_t kMaxEmail = 254;
constexpr std::size_t kMaxName = 100;       // characters
constexpr std::size_t kMaxPassword = 1024;  // bytes; Argon2 of huge inputs is a cheap attack

std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool has_control(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

}  // namespace

Json session_json(const Session& s) {
  return {{"token", s.token},
          {"expiresAt", iso_ms(s.expires_ms)},
          {"refreshToken", s.refresh_token},
          {"user", user_json(s.user)}};
}

Status check_email(const std::string& e) {
  const auto at = e.find('@');
  if (e.empty() || e.size() > kMaxEmail || at == std::string::npos || at == 0 || at > 64 ||
      e.find('@', at + 1) != std::string::npos || has_control(e) ||
      e.find(' ') != std::string::npos) {
    return Err::invalid_email;
  }
  const std::string domain = e.substr(at + 1);
  const auto dot = domain.find('.');
  if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.' ||
      domain.find("..") != std::string::npos) {
    return Err::invalid_email;
  }
  return ok();
}

Status check_password(const std::string& p) {
  if (utf8_length(p) < 8 || p.size() > kMaxPassword) return Err::weak_password;
  return ok();
}

Status check_first_name(const std::string& n) {
  if (n.empty() || utf8_length(n) > kMaxName || has_control(n)) return Err::invalid_first_name;
  return ok();
}

Status check_last_name(const std::string& n) {
  if (utf8_length(n) > kMaxName || has_control(n)) return Err::invalid_last_name;
  return ok();
}

AccountsService::AccountsService(store::Store& store, Mailer& mailer, AccountsConfig config,
                                 Clock clock)
    : store_(store),
      mailer_(mailer),
      config_(std::move(config)),
      clock_(clock),
      limiter_(clock),
      dummy_hash_(password_hash(random_token(16))) {}

// Every attempt counts per address. The e-mail limit counts per (address,
// e-mail), so one client failing on purpose cannot lock another out of an
// account; reset mails also count per e-mail alone, so no inbox is flooded.
bool AccountsService::within_limits(const std::string& address, const std::string& email,
                                    bool per_inbox) {
  bool ok = limiter_.allow("address:" + address, config_.rate_limit_address);
  if (email.empty()) return ok;
  const std::string key = to_lower_ascii(email);
  ok = limiter_.allow("email:" + address + " " + key, config_.rate_limit_email) && ok;
  if (per_inbox) ok = limiter_.allow("inbox:" + key, config_.rate_limit_email) && ok;
  return ok;
}

Session AccountsService::issue(soci::session& sql, const User& u, const std::string& family) {
  const long long now = clock_();
  Session s;
  s.token = random_token();
  s.refresh_token = random_token();
  s.expires_ms = now + config_.access_ttl_ms;
  s.user = u;
  TokensRepo::add_access(sql, sha256_hex(s.token), u.id, s.expires_ms);
  TokensRepo::add_refresh(sql, sha256_hex(s.refresh_token), u.id, now + config_.refresh_ttl_ms,
                          family.empty() ? uuid_v4() : family);
  return s;
}

Result<User> AccountsService::create(soci::session& sql, NewUser n, std::optional<Role> role) {
  if (UsersRepo::by_email(sql, n.email)) return Err::email_already_exists;
  User u;
  u.id = uuid_v4();
  u.email = n.email;
  u.first_name = n.first_name;
  u.last_name = n.last_name;
  u.password_hash = std::move(n.password);  // already hashed by the caller
  // The first account of a new installation administers it.
  u.role = role ? *role : (UsersRepo::count(sql) == 0 ? Role::admin : Role::member);
  const long long now = clock_();
  u.created_at = iso_ms(now);
  UsersRepo::insert(sql, u, now);
  return u;
}

Result<Session> AccountsService::register_user(NewUser n, const std::string& address) {
  n.email = trim(n.email);
  n.first_name = trim(n.first_name);
  n.last_name = trim(n.last_name);
  if (!within_limits(address, n.email)) return Err::rate_limit_exceeded;
  if (auto s = check_email(n.email); !s) return s.error();
  if (auto s = check_password(n.password); !s) return s.error();
  if (auto s = check_first_name(n.first_name); !s) return s.error();
  if (auto s = check_last_name(n.last_name); !s) return s.error();
  n.password = password_hash(n.password);
  try {
    return store_.write([&](soci::session& sql) -> Result<Session> {
      store_.lock(sql, "users");
      auto u = create(sql, std::move(n), std::nullopt);
      if (!u) return u.error();
      return issue(sql, *u);
    });
  } catch (const std::exception& e) {
    if (store_.is_unique_violation(e)) return Err::email_already_exists;
    throw;
  }
}

Result<Session> AccountsService::login(const std::string& email_in, const std::string& password,
                                       const std::string& address) {
  const std::string email = trim(email_in);
  if (!within_limits(address, email)) return Err::rate_limit_exceeded;
  if (auto s = check_email(email); !s) return s.error();
  const auto user =
      store_.read([&](soci::session& sql) { return UsersRepo::by_email(sql, email); });
  if (!user) {
    password_verify(dummy_hash_, password);
    return Err::invalid_credentials;
  }
  if (!password_verify(user->password_hash, password)) return Err::invalid_credentials;
  return store_.write([&](soci::session& sql) { return issue(sql, *user); });
}

Result<Session> AccountsService::refresh(const std::string& token) {
  if (trim(token).empty()) return Err::invalid_refresh_token;
  const std::string hash = sha256_hex(trim(token));
  return store_.write([&](soci::session& sql) -> Result<Session> {
    const long long now = clock_();
    const auto rec = TokensRepo::refresh(sql, hash);
    if (!rec || rec->expires_ms <= now) return Err::invalid_refresh_token;
    if (rec->replaced_ms > 0 &&
        (now - rec->replaced_ms > config_.rotated_grace_ms || !TokensRepo::use_grace(sql, hash))) {
      // A rotated token seen again: a copy may be in other hands. The whole
      // sign-in ends (committed with this answer); its owner signs in again.
      TokensRepo::revoke_family(sql, rec->family, hash);
      return Err::invalid_refresh_token;
    }
    const auto user = UsersRepo::by_id(sql, rec->user_id);
    if (!user) return Err::invalid_refresh_token;
    TokensRepo::mark_replaced(sql, hash, now);
    return issue(sql, *user, rec->family);
  });
}

Result<User> AccountsService::current_user(const Caller& caller) {
  if (caller.user_id.empty()) return Err::unauthorized;
  auto u = store_.read([&](soci::session& sql) { return UsersRepo::by_id(sql, caller.user_id); });
  if (!u) return Err::unauthorized;
  return *u;
}

Status AccountsService::forgot_password(const std::string& email_in, const std::string& address) {
  const std::string email = trim(email_in);
  if (!within_limits(address, email, true)) return Err::rate_limit_exceeded;
  if (auto s = check_email(email); !s) return s;
  if (!mailer_.configured()) return Err::email_not_configured;
  const std::string token = random_token();
  const auto user = store_.write([&](soci::session& sql) -> std::optional<User> {
    auto u = UsersRepo::by_email(sql, email);
    if (u) TokensRepo::add_reset(sql, sha256_hex(token), u->id, clock_() + config_.reset_ttl_ms);
    return u;
  });
  // An unknown address gets the same answer, so the form reveals nothing.
  if (!user) return ok();
  const std::string link = config_.link_origin + "/reset-password?token=" + token;
  Mail mail{
      user->email, "Reset your Pelorin password / 重设 Pelorin 密码",
      "Someone asked to reset the password of your Pelorin account.\n"
      "Open this link within one hour to choose a new password:\n\n" +
          link +
          "\n\nIf you did not ask for this, ignore this mail; your password stays as it is.\n\n"
          "有人申请重设您的 Pelorin 账号密码。请在一小时内打开以下链接设置新密码：\n\n" +
          link + "\n\n如果不是您本人申请，请忽略此邮件，密码不会改变。\n"};
  return mailer_.send(mail);
}

Status AccountsService::reset_password(const std::string& token_in, const std::string& password,
                                       const std::string& address) {
  if (!within_limits(address, "")) return Err::rate_limit_exceeded;
  const std::string token = trim(token_in);
  if (token.empty()) return Err::invalid_reset_token;
  // The password is checked first so a typo does not use up the link.
  if (auto s = check_password(password); !s) return s;
  const std::string hash = password_hash(password);
  std::string user;
  const Status done = store_.write([&](soci::session& sql) -> Status {
    const auto user_id = TokensRepo::take_reset(sql, sha256_hex(token), clock_());
    if (!user_id) return Err::invalid_reset_token;
    UsersRepo::set_password(sql, *user_id, hash, iso_ms(clock_()));
    TokensRepo::revoke_user(sql, *user_id);
    user = *user_id;
    return ok();
  });
  // After the commit, so no request re-reads the old state into the cache.
  if (!user.empty()) forget_callers_of(user);
  return done;
}

std::vector<User> AccountsService::list_users() {
  return store_.read([](soci::session& sql) { return UsersRepo::all(sql); });
}

Result<User> AccountsService::update_user(const Caller& caller, const std::string& id,
                                          const UserPatch& patch) {
  std::optional<std::string> first, last;
  std::optional<Role> role;
  if (patch.first_name) {
    first = trim(*patch.first_name);
    if (auto s = check_first_name(*first); !s) return s.error();
  }
  if (patch.last_name) {
    last = trim(*patch.last_name);
    if (auto s = check_last_name(*last); !s) return s.error();
  }
  if (patch.role) {
    role = parse_role(*patch.role);
    if (!role) return Err::invalid_role;
  }
  bool role_changed = false;
  auto updated = store_.write([&](soci::session& sql) -> Result<User> {
    store_.lock(sql, "users");
    auto u = UsersRepo::by_id(sql, id);
    if (!u) return Err::user_not_found;
    if (role && *role != u->role) {
      // Administrators' roles are locked, one's own included.
      if (u->role == Role::admin) {
        if (u->id == caller.user_id) return Err::cannot_change_own_role;
        if (UsersRepo::count_admins(sql) <= 1) return Err::last_admin_required;
        return Err::cannot_change_admin_role;
      }
      if (u->id == caller.user_id) return Err::cannot_change_own_role;
      u->role = *role;
      role_changed = true;
    }
    if (first) u->first_name = *first;
    if (last) u->last_name = *last;
    UsersRepo::update_profile(sql, *u, iso_ms(clock_()));
    return *u;
  });
  forget_callers_of(id);
  if (updated && role_changed)
    for (const auto& hook : access_hooks_) hook(id);
  return updated;
}

Status AccountsService::delete_user(const Caller& caller, const std::string& id) {
  if (id == caller.user_id) return Err::cannot_delete_self;
  const Status done = store_.write([&](soci::session& sql) -> Status {
    store_.lock(sql, "users");
    const auto u = UsersRepo::by_id(sql, id);
    if (!u) return Err::user_not_found;
    if (u->role == Role::admin) return Err::cannot_change_admin_role;
    for (const auto& hook : deletion_hooks_) hook(sql, id);
    TokensRepo::revoke_user(sql, id);
    UsersRepo::remove(sql, id);
    return ok();
  });
  forget_callers_of(id);
  if (done)
    for (const auto& hook : access_hooks_) hook(id);
  return done;
}

Result<User> AccountsService::add_user(NewUser n, Role role) {
  n.email = trim(n.email);
  n.first_name = trim(n.first_name);
  n.last_name = trim(n.last_name);
  if (auto s = check_email(n.email); !s) return s.error();
  if (auto s = check_password(n.password); !s) return s.error();
  if (auto s = check_first_name(n.first_name); !s) return s.error();
  if (auto s = check_last_name(n.last_name); !s) return s.error();
  n.password = password_hash(n.password);
  return store_.write([&](soci::session& sql) {
    store_.lock(sql, "users");
    return create(sql, std::move(n), role);
  });
}

std::string AccountsService::add_api_key(Role role, const std::string& label) {
  const std::string key = "pk_" + random_token();
  store_.write([&](soci::session& sql) {
    TokensRepo::add_api_key(sql, sha256_hex(key), role, label, iso_ms(clock_()));
  });
  return key;
}

std::vector<ApiKeyInfo> AccountsService::list_api_keys() {
  return store_.read([](soci::session& sql) { return TokensRepo::api_keys(sql); });
}

bool AccountsService::revoke_api_key(const std::string& id) {
  return store_.write([&](soci::session& sql) { return TokensRepo::revoke_api_key(sql, id); });
}

std::optional<Caller> AccountsService::caller_from_access_token(std::string_view token) {
  const std::string hash = sha256_hex(token);
  const long long now = clock_();
  {
    std::lock_guard lock(callers_mutex_);
    if (const auto it = callers_.find(hash); it != callers_.end()) {
      if (now - it->second.checked_ms < config_.caller_cache_ms &&
          now < it->second.caller.expires_at_ms) {
        return it->second.caller;
      }
      callers_.erase(it);
    }
  }
  auto caller = store_.read([&](soci::session& sql) -> std::optional<Caller> {
    const auto rec = TokensRepo::access(sql, hash);
    if (!rec || rec->expires_ms <= clock_()) return std::nullopt;
    const auto who = UsersRepo::identity(sql, rec->user_id);
    if (!who) return std::nullopt;
    return Caller{rec->user_id, who->first, who->second, false, rec->expires_ms};
  });
  if (caller) {
    std::lock_guard lock(callers_mutex_);
    if (callers_.size() > 50'000) callers_.clear();  // bounded; refills on demand
    callers_[hash] = {*caller, now};
  }
  return caller;
}

void AccountsService::forget_callers_of(const std::string& user_id) {
  std::lock_guard lock(callers_mutex_);
  for (auto it = callers_.begin(); it != callers_.end();) {
    it = it->second.caller.user_id == user_id ? callers_.erase(it) : std::next(it);
  }
}

std::optional<Caller> AccountsService::caller_from_api_key(std::string_view key) {
  const std::string hash = sha256_hex(key);
  const auto role =
      store_.read([&](soci::session& sql) { return TokensRepo::api_key_role(sql, hash); });
  if (!role) return std::nullopt;
  return Caller{"", "", *role, true, 0};
}

void AccountsService::on_user_deleted(
    std::function<void(soci::session&, const std::string&)> hook) {
  deletion_hooks_.push_back(std::move(hook));
}

void AccountsService::on_access_changed(std::function<void(const std::string&)> hook) {
  access_hooks_.push_back(std::move(hook));
}

void AccountsService::purge() {
  limiter_.forget_old();
  store_.write([&](soci::session& sql) {
    TokensRepo::purge_expired(sql, clock_(), config_.rotated_grace_ms);
  });
}

}  // namespace pelorin::server::accounts
