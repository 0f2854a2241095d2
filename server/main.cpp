// pelorin-server: the backend service and its operator commands.
#include <curl/curl.h>

#include <iostream>
#include <string>
#include <vector>

#include "accounts/service.h"
#include "app/app.h"
#include "app/settings.h"
#include "core/crypto.h"

using namespace pelorin::server;

namespace {

int add_user(App& app, const Command& cmd) {
  const auto role = parse_role(cmd.role);
  if (!role) {
    std::cerr << "unknown role \"" << cmd.role
              << "\" (admin, worship_team, creator, member, vip)\n";
    return 2;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  auto& accounts = app.registry().get<accounts::AccountsService>();
  accounts::NewUser u{
      cmd.email, password,
      cmd.first_name.empty() ? cmd.email.substr(0, cmd.email.find('@')) : cmd.first_name,
      cmd.last_name};
  const auto result = accounts.add_user(u, *role);
  if (!result) {
    std::cerr << "cannot add the user: " << error_code(result.error()) << '\n';
    return 1;
  }
  std::cout << "added " << result->email << " (" << role_name(result->role) << "), id "
            << result->id << '\n';
  return 0;
}

int add_api_key(App& app, const Command& cmd) {
  const auto role = parse_role(cmd.role);
  if (!role) {
    std::cerr << "unknown role \"" << cmd.role
              << "\" (admin, worship_team, creator, member, vip)\n";
    return 2;
  }
  auto& accounts = app.registry().get<accounts::AccountsService>();
  std::cout << accounts.add_api_key(*role, cmd.label) << '\n';
  std::cerr << "Store this key now: it is shown only once.\n";
  return 0;
}

int list_api_keys(App& app) {
  for (const auto& k : app.registry().get<accounts::AccountsService>().list_api_keys())
    std::cout << k.id << '\t' << role_name(k.role) << '\t' << k.created_at << '\t' << k.label
              << '\n';
  return 0;
}

int revoke_api_key(App& app, const Command& cmd) {
  if (!app.registry().get<accounts::AccountsService>().revoke_api_key(cmd.key_id)) {
    std::cerr << "no key with id " << cmd.key_id << " (see api-keys list)\n";
    return 1;
  }
  std::cout << "revoked " << cmd.key_id << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd;
  try {
    cmd = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), process_env());
  } catch (const std::invalid_argument& e) {
    std::cerr << "pelorin-server: " << e.what() << '\n';
    return 2;
  }
  if (cmd.kind == Command::Kind::help) {
    std::cout << help_text();
    return 0;
  }
  try {
    crypto_init();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    App app(cmd.settings);
    switch (cmd.kind) {
      case Command::Kind::serve:
        app.serve();
        return 0;
      case Command::Kind::users_add:
        return add_user(app, cmd);
      case Command::Kind::api_keys_add:
        return add_api_key(app, cmd);
      case Command::Kind::api_keys_list:
        return list_api_keys(app);
      case Command::Kind::api_keys_revoke:
        return revoke_api_key(app, cmd);
      case Command::Kind::help:
        break;
    }
  } catch (const std::exception& e) {
    std::cerr << "pelorin-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
