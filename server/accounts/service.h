#pragma once
// Accounts: registration, sign-in, sessions, password resets, the admin's user
// list and the operator's commands. Plain C++ over the store; no HTTP here.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounts/rate_limiter.h"
#include "accounts/repo.h"
#include "core/error.h"
#include "core/roles.h"
#include "core/time.h"
#include "mail/mailer.h"
#include "store/store.h"

namespace pelorin::server::accounts {

struct NewUser {
  std::string email;
  std::string password;
  std::string first_name;
  std::string last_name;
};

struct Session {
  std::string token;
  long long expires_ms = 0;
  std::string refresh_token;
  User user;
};
Json session_json(const Session& s);

struct UserPatch {
  std::optional<std::string> first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> role;
};

struct AccountsConfig {
  long long access_ttl_ms = 3600LL * 1000;
  long long refresh_ttl_ms = 30LL * 24 * 3600 * 1000;
  long long reset_ttl_ms = 3600LL * 1000;
  // Access-token checks are remembered this long, so a request does not cost
  // two queries. Revocations and role changes on this instance apply at once;
  // on another instance sharing the database, within this time.
  long long caller_cache_ms = 10'000;
  // A rotated refresh token can be redeemed once more within this time, so
  // two windows renewing with the same stored token at once do not sign each
  // other out. Any later use ends every token of that sign-in.
  long long rotated_grace_ms = 60LL * 1000;
  int rate_limit_address = 10;
  int rate_limit_email = 5;
  std::string link_origin;  // where /reset-password is served
};

// Input rules shared by registration, the admin screen and the operator command.
Status check_email(const std::string& trimmed);
Status check_password(const std::string& password);
Status check_first_name(const std::string& trimmed);
Status check_last_name(const std::string& trimmed);

class AccountsService {
 public:
  AccountsService(store::Store& store, Mailer& mailer, AccountsConfig config, Clock clock);

  Result<Session> register_user(NewUser u, const std::string& address);
  Result<Session> login(const std::string& email, const std::string& password,
                        const std::string& address);
  Result<Session> refresh(const std::string& refresh_token);
  Result<User> current_user(const Caller& caller);
  Status forgot_password(const std::string& email, const std::string& address);
  Status reset_password(const std::string& token, const std::string& password,
                        const std::string& address);

  std::vector<User> list_users();
  Result<User> update_user(const Caller& caller, const std::string& id, const UserPatch& patch);
  Status delete_user(const Caller& caller, const std::string& id);

  // Operator commands: a user with a chosen role, and an API key (returned once).
  Result<User> add_user(NewUser u, Role role);
  std::string add_api_key(Role role, const std::string& label);
  std::vector<ApiKeyInfo> list_api_keys();
  // False when no single key has this id.
  bool revoke_api_key(const std::string& id);

  std::optional<Caller> caller_from_access_token(std::string_view token);
  std::optional<Caller> caller_from_api_key(std::string_view key);

  // Other domains remove what belongs to a deleted user, in the same transaction.
  void on_user_deleted(std::function<void(soci::session&, const std::string& user_id)> hook);
  // Called after a user's role changed or the user was deleted, so what they
  // hold open (event streams) ends with the right that opened it.
  void on_access_changed(std::function<void(const std::string& user_id)> hook);
  // Drops expired tokens and rate-limit windows.
  void purge();

 private:
  bool within_limits(const std::string& address, const std::string& email, bool per_inbox = false);
  // A new session; its refresh token joins `family` (a new one when empty).
  Session issue(soci::session& sql, const User& u, const std::string& family = {});
  Result<User> create(soci::session& sql, NewUser u, std::optional<Role> role);

  store::Store& store_;
  Mailer& mailer_;
  AccountsConfig config_;
  Clock clock_;
  RateLimiter limiter_;
  void forget_callers_of(const std::string& user_id);

  struct CachedCaller {
    Caller caller;
    long long checked_ms;
  };
  std::mutex callers_mutex_;
  std::unordered_map<std::string, CachedCaller> callers_;  // by token hash
  std::string dummy_hash_;  // verified against when an address is unknown, to keep timing alike
  std::vector<std::function<void(soci::session&, const std::string&)>> deletion_hooks_;
  std::vector<std::function<void(const std::string&)>> access_hooks_;
};

}  // namespace pelorin::server::accounts
